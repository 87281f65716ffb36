#include "database_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "file_format.h"
#include "store/store_error.h"

namespace qrvn {

namespace {

// Files SQLite may have left beside a database: its side files and a rollback journal.
constexpr const char* kLeftoverSuffixes[] = {"-wal", "-shm", "-journal"};

// The folder of a database, locked against other programs making or removing a
// database in it.
class LockedFolder {
public:
    explicit LockedFolder(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!fd_.IsOpen()) FailToOpen(errno, "opening the folder " + folder);
        if (!LockWithin(fd_.Get(), LOCK_EX)) throw StoreError(StoreCode::BadFileMode);
    }
    int Fd() const { return fd_.Get(); }

    // Removes name from the folder; nothing when it is not there.
    void Remove(const std::string& name) const {
        if (::unlinkat(fd_.Get(), name.c_str(), 0) != 0 && errno != ENOENT) FailToChange(errno, "removing " + name);
    }
    void Sync() const {
        if (::fsync(fd_.Get()) != 0) FailToOpen(errno);
    }

private:
    FileDescriptor fd_;
};

// The mode and group of every file of a new database in a folder.
struct NewFileRights {
    mode_t mode;
    std::optional<gid_t> group;

    static NewFileRights In(const LockedFolder& folder) {
        struct stat status {};
        if (::fstat(folder.Fd(), &status) != 0) FailToOpen(errno);
        if ((status.st_mode & S_ISGID) != 0) return {0664, status.st_gid};
        return {0644, std::nullopt};
    }

    void ApplyTo(int fd) const {
        struct stat status {};
        if (::fstat(fd, &status) != 0) FailToOpen(errno);
        if (group && status.st_gid != *group && ::fchown(fd, static_cast<uid_t>(-1), *group) != 0) FailToChange(errno);
        if (::fchmod(fd, mode) != 0) FailToChange(errno);
    }
};

void WriteWhole(int fd, const std::string& bytes) {
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailToOpen(errno);
        written += static_cast<std::size_t>(n);
    }
}

// Makes the database's files in the locked folder, unless something is at its name
// already (made meanwhile by another program).
void MakeDatabase(const DatabasePath& path, const LockedFolder& folder) {
    struct stat existing {};
    if (::fstatat(folder.Fd(), path.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return;
    if (errno != ENOENT) FailToOpen(errno);
    const NewFileRights rights = NewFileRights::In(folder);
    for (const char* suffix : kLeftoverSuffixes) folder.Remove(path.name + suffix);
    for (const char* suffix : kSideFileSuffixes) {
        const FileDescriptor side(::openat(folder.Fd(), (path.name + suffix).c_str(),
                                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!side.IsOpen()) FailToOpen(errno, "making " + path.name + suffix);
        rights.ApplyTo(side.Get());
    }
    std::string temporary = path.Full() + ".new-XXXXXX";
    const FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.IsOpen()) FailToOpen(errno, "making " + temporary);
    try {
        WriteWhole(file.Get(), EmptyStoreImage());
        rights.ApplyTo(file.Get());
        if (::fsync(file.Get()) != 0) FailToOpen(errno);
        if (::link(temporary.c_str(), path.Full().c_str()) != 0) FailToOpen(errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    ::unlink(temporary.c_str());
    folder.Sync();
}

// Whether fullPath names the file id (never through a symbolic link).
bool Names(const std::string& fullPath, FileId id) {
    struct stat status {};
    return ::lstat(fullPath.c_str(), &status) == 0 &&
           FileId{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)} == id;
}

}  // namespace

DatabaseHold DatabaseHold::Take(const DatabasePath& path) {
    for (;;) {
        FileDescriptor file(::open(path.Full().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!file.IsOpen()) {
            if (errno != ENOENT) FailToOpen(errno, "opening " + path.name);
            MakeDatabase(path, LockedFolder(path.folder));
            continue;
        }
        struct stat status {};
        if (::fstat(file.Get(), &status) != 0) FailToOpen(errno);
        if (!S_ISREG(status.st_mode)) throw StoreError(StoreCode::BadFileNameOrNumber, path.name + " is not a file");
        if (!LockWithin(file.Get(), LOCK_SH)) throw StoreError(StoreCode::BadFileMode);
        const FileId id = IdOf(file.Get());
        if (Names(path.Full(), id)) return DatabaseHold(path, std::move(file), id);
    }
}

bool DatabaseHold::StillNamed() const { return Names(path_.Full(), id_); }

std::string DatabaseHold::MissingSideFile() const {
    for (const char* suffix : kSideFileSuffixes) {
        struct stat status {};
        if (::lstat((path_.Full() + suffix).c_str(), &status) != 0 && errno == ENOENT) {
            return "the side file " + path_.name + suffix + " is missing";
        }
    }
    return {};
}

bool DatabaseInUse(const DatabasePath& path) {
    const FileDescriptor file(::open(path.Full().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return file.IsOpen() && !LockNow(file.Get(), LOCK_EX);
}

void ReplaceDatabase(const DatabasePath& built, const DatabasePath& target, const std::function<void()>& emptyOldLog) {
    const LockedFolder folder(target.folder);
    const FileDescriptor made(::openat(folder.Fd(), built.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!made.IsOpen()) FailToOpen(errno);
    if (!LockNow(made.Get(), LOCK_EX)) throw StoreError(StoreCode::InUse);
    const FileDescriptor old(::openat(folder.Fd(), target.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (old.IsOpen()) {
        if (!LockNow(old.Get(), LOCK_EX)) throw StoreError(StoreCode::InUse);
        struct stat log {};
        if (::fstatat(folder.Fd(), (target.name + "-wal").c_str(), &log, AT_SYMLINK_NOFOLLOW) == 0 && log.st_size > 0) {
            emptyOldLog();
        }
    } else if (errno != ENOENT && errno != ELOOP) {
        FailToChange(errno);
    }
    for (const char* suffix : kSideFileSuffixes) {
        if (::renameat(folder.Fd(), (built.name + suffix).c_str(), folder.Fd(), (target.name + suffix).c_str()) != 0) {
            FailToChange(errno);
        }
    }
    if (::renameat(folder.Fd(), built.name.c_str(), folder.Fd(), target.name.c_str()) != 0) FailToChange(errno);
    folder.Sync();
}

void RemoveDatabase(const DatabasePath& path) {
    const LockedFolder folder(path.folder);
    const FileDescriptor file(::openat(folder.Fd(), path.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.IsOpen()) {
        if (!LockNow(file.Get(), LOCK_EX)) throw StoreError(StoreCode::InUse);
    } else if (errno != ENOENT && errno != ELOOP) {
        FailToChange(errno);
    }
    // A symbolic link at the name is removed as a name; nothing follows it.
    folder.Remove(path.name);
    for (const char* suffix : kLeftoverSuffixes) folder.Remove(path.name + suffix);
}

}  // namespace qrvn
