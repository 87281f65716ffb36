/*
 * Splits an import file into lines, reading a raw descriptor 64 KiB at a time. A carriage return
 * ends a line, and one line feed right after it belongs to that end. NUL bytes are dropped
 * wherever they fall. A lone line feed stays inside the line, and so does a carriage return that
 * follows one. AtEnd skips what ReadLine would skip first, so it reports the end only when nothing
 * else is left.
 */
#include "qrvngen/import_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "qrvngen/run_error.h"

namespace qrvn {

namespace {

constexpr std::size_t ReadChunk = 1 << 16;

constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';

// The first c in [begin, end); end when there is none.
const char* FirstOf(char c, const char* begin, const char* end) {
    const void* found = std::memchr(begin, c, static_cast<std::size_t>(end - begin));
    return found == nullptr ? end : static_cast<const char*>(found);
}

}  // namespace

std::string ImportFileName(int number) { return "QRVN" + std::to_string(number) + ".DAT"; }

ImportLineReader::ImportLineReader(const std::string& fileName) : buffer_(ReadChunk) {
    fd_ = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file gets its own code; any other failure carries the system error, and both name
    // the file.
    if (fd_ < 0) throw (errno == ENOENT ? RunError(RunCode::FileNotFound) : RunError::FromSystem(errno)).At(fileName);
}

ImportLineReader::~ImportLineReader() { close(fd_); }

int ImportLineReader::Peek() {
    if (next_ == filled_) {
        ssize_t got;
        do {
            got = read(fd_, buffer_.data(), buffer_.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw RunError::FromSystem(errno);
        next_ = 0;
        filled_ = static_cast<std::size_t>(got);
        if (got == 0) return -1;
    }
    // Read as unsigned, so bytes above 127 never look like the -1 that means end.
    return static_cast<unsigned char>(buffer_[next_]);
}

void ImportLineReader::SkipToLineStart() {
    int c;
    while ((c = Peek()) == '\0') ++next_;
    if (lineEndMayTakeLineFeed_ && c == LineFeed) {
        ++next_;
        while (Peek() == '\0') ++next_;
    }
    lineEndMayTakeLineFeed_ = false;
}

bool ImportLineReader::AtEnd() {
    SkipToLineStart();
    return Peek() < 0;
}

void ImportLineReader::ReadLine(std::string& line) {
    line.clear();
    SkipToLineStart();
    // The line is taken a run at a time: everything up to the next carriage return or
    // NUL in the buffer is an ordinary part of it.
    while (Peek() >= 0) {
        const char* const begin = buffer_.data() + next_;
        const char* const end = buffer_.data() + filled_;
        const char* stop = FirstOf(CarriageReturn, begin, end);
        // The NUL search stops at the carriage return, so the nearer of the two ends the run.
        stop = FirstOf('\0', begin, stop);
        line.append(begin, stop);
        next_ += static_cast<std::size_t>(stop - begin);
        // The buffer ran out mid-line, so Peek refills it and the same line goes on.
        if (stop == end) continue;
        ++next_;
        if (*stop == '\0') continue;
        // A carriage return after text ending in a line feed is kept, and the line goes on.
        // Otherwise the line ends, and the next skip may take one line feed.
        if (line.empty() || line.back() != LineFeed) {
            lineEndMayTakeLineFeed_ = true;
            return;
        }
        line.push_back(CarriageReturn);
    }
}

}  // namespace qrvn
