/*
 * Opens a file without following a final symbolic link, checks the open descriptor's type, owner
 * and write bits against the program folder, and reads it up to a size limit. KeyValueLines then
 * splits such text into key=value lines. The checks use the descriptor rather than the path, so
 * they apply to the very file that is read.
 */
#include "trusted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "site/site_error.h"

namespace qrvn::site {

namespace {

// Closes the descriptor when the reading ends, however it ends.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    // The caller wraps only a descriptor that opened, so the destructor has a real one to close.
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// Refuses a file that someone other than root or the program folder's owner could have
// written: it decides where root's runs read and write.
void CheckTrusted(const OpenFile& file, const std::filesystem::path& programFolder, const std::string& name) {
    struct stat layout {};
    if (::fstat(file.Fd(), &layout) != 0) throw SiteError(SiteCode::Unreadable, name, std::strerror(errno));
    if (!S_ISREG(layout.st_mode)) throw SiteError(SiteCode::Unsafe, name, "not a plain file");
    struct stat folder {};
    // The folder is looked up by path, following links; its owner is the one owner the file may
    // have besides root.
    if (::stat(programFolder.c_str(), &folder) != 0) throw SiteError(SiteCode::Unreadable, name, std::strerror(errno));
    if (layout.st_uid != 0 && layout.st_uid != folder.st_uid) {
        throw SiteError(SiteCode::Unsafe, name, "owned by neither root nor the owner of its folder");
    }
    // Only the group and other write bits count: mode 0644 passes, while 0664 or 0646 is refused.
    if ((layout.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        throw SiteError(SiteCode::Unsafe, name, "writable by others than its owner");
    }
}

std::string ReadAll(const OpenFile& file, const std::string& name, std::size_t largest, const char* what) {
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(file.Fd(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw SiteError(SiteCode::Unreadable, name, std::strerror(errno));
        if (got == 0) return text;
        text.append(chunk, static_cast<std::size_t>(got));
        // The size is checked after each chunk, so a file of exactly largest bytes passes and one
        // more byte refuses it, without reading the rest.
        if (text.size() > largest) throw SiteError(SiteCode::Malformed, name, std::string("too large for ") + what);
    }
}

}  // namespace

std::optional<std::string> ReadTrustedFile(const std::filesystem::path& file,
                                           const std::filesystem::path& programFolder, std::size_t largest,
                                           const char* what) {
    const std::string name = file.string();
    // Not blocking: a planted FIFO must be refused as "not a plain file", not waited on.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A missing file gives nothing, which callers take as having no such file.
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    // With O_NOFOLLOW, a symbolic link as the last part of the path fails with ELOOP.
    if (fd < 0 && errno == ELOOP) throw SiteError(SiteCode::Unsafe, name, "a symbolic link");
    if (fd < 0) throw SiteError(SiteCode::Unreadable, name, std::strerror(errno));
    const OpenFile open(fd);
    CheckTrusted(open, programFolder, name);
    return ReadAll(open, name, largest, what);
}

namespace {

// text without the blanks, tabs and carriage returns at its ends.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::vector<KeyValueLine> KeyValueLines(std::string_view text, const std::string& name, Blanks blanks) {
    const auto trimmed = [blanks](std::string_view part) { return blanks == Blanks::Dropped ? Trimmed(part) : part; };
    std::vector<KeyValueLine> lines;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline is still taken; a newline at the very end leaves nothing,
        // so no empty line is added.
        text = (end == std::string_view::npos) ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // Line numbers count skipped lines too. With Blanks::Kept, a line beginning with a blank
        // is not a comment.
        if (line.empty() || line.front() == '#') continue;
        std::string where = "line " + std::to_string(lineNumber) + ": ";
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) throw SiteError(SiteCode::Malformed, name, where + "not key=value");
        // The split is at the first "=": "database=host=db dbname=q" has the key database and the
        // value "host=db dbname=q". Key and value are views into text, which must outlive the
        // result.
        lines.push_back({std::move(where), trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))});
    }
    return lines;
}

}  // namespace qrvn::site
