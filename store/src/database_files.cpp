#include "database_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "file_format.h"
#include "lock_holders.h"
#include "store/store_error.h"

namespace qrvn {

namespace {

// Files SQLite may have left beside a database: its side files and a rollback journal.
constexpr const char* kLeftoverSuffixes[] = {"-wal", "-shm", "-journal"};

// The folder of a database, open to make and remove files in it.
class Folder {
public:
    explicit Folder(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!fd_.IsOpen()) FailToOpen(errno, "opening the folder " + folder);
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
    std::optional<uid_t> owner = std::nullopt;  // given by root alone

    static NewFileRights In(const Folder& folder) {
        struct stat status {};
        if (::fstat(folder.Fd(), &status) != 0) FailToOpen(errno);
        if ((status.st_mode & S_ISGID) != 0) return {0664, status.st_gid};
        return {0644, std::nullopt};
    }
    // Those of the lock file: opened by those who may write alone.
    NewFileRights OfLockFile() const { return {static_cast<mode_t>((mode & S_IWGRP) != 0 ? 0660 : 0600), group}; }
    // Those of the lock file that root makes beside a database made before lock files
    // were kept: the database's owner's, and its group's when the group may write it.
    static NewFileRights OfLockFileBeside(const struct stat& database) {
        return {static_cast<mode_t>((database.st_mode & S_IWGRP) != 0 ? 0660 : 0600), database.st_gid, database.st_uid};
    }

    void ApplyTo(int fd) const {
        struct stat status {};
        if (::fstat(fd, &status) != 0) FailToOpen(errno);
        const bool regroup = group && status.st_gid != *group;
        const bool reown = owner && status.st_uid != *owner;
        if ((regroup || reown) && ::fchown(fd, reown ? *owner : static_cast<uid_t>(-1), regroup ? *group : static_cast<gid_t>(-1)) != 0) {
            FailToChange(errno);
        }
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

bool IsRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

enum class Placing { Placed, NameTaken, Refused };

// Puts a file holding bytes, with rights, at fullPath in one step: written under a
// random name beside it, synced, then linked at fullPath. Nothing is changed when a
// file is at fullPath already (NameTaken) or this user may not make files there
// (Refused).
Placing PlaceNewFile(const std::string& fullPath, const NewFileRights& rights, const std::string& bytes) {
    std::string temporary = fullPath + ".new-XXXXXX";
    const FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.IsOpen()) {
        if (IsRefusal(errno)) return Placing::Refused;
        FailToOpen(errno);
    }
    bool placed = false;
    try {
        WriteWhole(file.Get(), bytes);
        rights.ApplyTo(file.Get());
        if (::fsync(file.Get()) != 0) FailToOpen(errno);
        placed = ::link(temporary.c_str(), fullPath.c_str()) == 0;
        if (!placed && errno != EEXIST) FailToOpen(errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    ::unlink(temporary.c_str());
    return placed ? Placing::Placed : Placing::NameTaken;
}

// Whether fullPath names the file id (never through a symbolic link).
bool Names(const std::string& fullPath, FileId id) {
    struct stat status {};
    return ::lstat(fullPath.c_str(), &status) == 0 && IdOf(status) == id;
}

// The database's lock file, opened for writing (never through a symbolic link, never
// blocking on something other than a file), made first when it is missing; none when
// this user may not open it so (or not make it). folder is the database's folder when
// the caller has it open; otherwise it is opened only to make the lock file.
FileDescriptor OpenLockFile(const DatabasePath& path, const Folder* folder) {
    const std::string lockPath = path.Full() + kLockFileSuffix;
    for (;;) {
        FileDescriptor lock(::open(lockPath.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (lock.IsOpen()) {
            struct stat status {};
            if (::fstat(lock.Get(), &status) != 0) FailToOpen(errno);
            if (!S_ISREG(status.st_mode)) throw StoreError(StoreCode::BadFileNameOrNumber);
            return lock;
        }
        if (IsRefusal(errno)) return {};
        if (errno != ENOENT) FailToOpen(errno);
        std::optional<Folder> opened;
        const Folder& in = folder != nullptr ? *folder : opened.emplace(path.folder);
        struct stat database {};
        const bool besideOne = ::geteuid() == 0 &&
                               ::fstatat(in.Fd(), path.name.c_str(), &database, AT_SYMLINK_NOFOLLOW) == 0;
        const NewFileRights rights =
            besideOne ? NewFileRights::OfLockFileBeside(database) : NewFileRights::In(in).OfLockFile();
        if (PlaceNewFile(lockPath, rights, "") == Placing::Refused) return {};
    }
}

// Whether none of the database's files is in the folder.
bool NothingThere(const DatabasePath& path, const Folder& folder) {
    std::vector<std::string> names = {path.name, path.name + kLockFileSuffix};
    for (const char* suffix : kLeftoverSuffixes) names.push_back(path.name + suffix);
    struct stat status {};
    return std::none_of(names.begin(), names.end(), [&](const std::string& name) {
        return ::fstatat(folder.Fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
    });
}


// lock, locked (LockWithin or LockNow), when it is still the lock file at path's name.
bool StillTheLockFile(const DatabasePath& path, const FileDescriptor& lock) {
    return Names(path.Full() + kLockFileSuffix, IdOf(lock.Get()));
}

// Makes the database's files, unless something is at its name already (made meanwhile
// by another program).
void MakeDatabase(const DatabasePath& path) {
    const Folder folder(path.folder);
    const FileDescriptor lock = OpenLockFile(path, &folder);
    if (!lock.IsOpen()) FailToOpen(EACCES);
    if (!LockWithin(lock.Get(), LOCK_EX)) throw StoreError(StoreCode::BadFileMode, HoldersCause(path));
    if (!StillTheLockFile(path, lock)) return;  // removed meanwhile: the caller tries again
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
    if (PlaceNewFile(path.Full(), rights, EmptyStoreImage()) == Placing::Refused) FailToOpen(EACCES);
    folder.Sync();
}

}  // namespace

DatabaseHold DatabaseHold::Take(const DatabasePath& path) {
    for (;;) {
        FileDescriptor lock = OpenLockFile(path, nullptr);
        if (lock.IsOpen()) {
            if (!LockWithin(lock.Get(), LOCK_SH)) throw StoreError(StoreCode::InUse, HoldersCause(path));
            if (!StillTheLockFile(path, lock)) continue;
        }
        FileDescriptor file(::open(path.Full().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!file.IsOpen()) {
            if (errno != ENOENT) FailToOpen(errno, "opening " + path.name);
            lock = FileDescriptor();  // making takes the exclusive lock
            MakeDatabase(path);
            continue;
        }
        struct stat status {};
        if (::fstat(file.Get(), &status) != 0) FailToOpen(errno);
        if (!S_ISREG(status.st_mode)) throw StoreError(StoreCode::BadFileNameOrNumber, path.name + " is not a file");
        const FileId id = IdOf(status);
        if (Names(path.Full(), id)) return DatabaseHold(path, std::move(lock), std::move(file), id);
    }
}

bool DatabaseHold::StillNamed() const { return Names(path_.Full(), id_); }

std::string HoldersCause(const DatabasePath& path) { return LockedCause({{path.Full() + kLockFileSuffix}}); }

bool DatabaseInUse(const DatabasePath& path) {
    const Folder folder(path.folder);
    struct stat status {};
    if (::fstatat(folder.Fd(), path.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const FileDescriptor lock = OpenLockFile(path, &folder);
    return lock.IsOpen() && !LockNow(lock.Get(), LOCK_EX);
}

void ReplaceDatabase(const DatabasePath& built, const DatabasePath& target, const std::function<void()>& emptyOldLog) {
    const Folder folder(target.folder);
    const FileDescriptor made(::openat(folder.Fd(), built.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!made.IsOpen()) FailToOpen(errno);
    // The lock files of both names, taken at once: the target's stays its lock file, the
    // built one's goes with the build.
    const FileDescriptor madeLock = OpenLockFile(built, &folder);
    const FileDescriptor targetLock = OpenLockFile(target, &folder);
    if (!madeLock.IsOpen() || !targetLock.IsOpen()) FailToChange(EACCES);
    if (!LockNow(madeLock.Get(), LOCK_EX)) throw StoreError(StoreCode::InUse, HoldersCause(built));
    if (!LockNow(targetLock.Get(), LOCK_EX)) throw StoreError(StoreCode::InUse, HoldersCause(target));
    const FileDescriptor old(::openat(folder.Fd(), target.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (old.IsOpen()) {
        struct stat log {};
        // Only a log of the store's is written in: anything else at its name (a link
        // planted there) is no log, and the new side files take its place.
        if (::fstatat(folder.Fd(), (target.name + "-wal").c_str(), &log, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(log.st_mode) && log.st_size > 0) {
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
    // A rollback journal another tool left at the name belongs to the old file: beside the
    // new one SQLite would play it back into it.
    folder.Remove(target.name + "-journal");
    if (::renameat(folder.Fd(), built.name.c_str(), folder.Fd(), target.name.c_str()) != 0) FailToChange(errno);
    folder.Remove(built.name + kLockFileSuffix);
    folder.Sync();
}

void RemoveDatabase(const DatabasePath& path) {
    const Folder folder(path.folder);
    FileDescriptor lock;
    do {
        lock = OpenLockFile(path, &folder);
        if (!lock.IsOpen()) {
            if (NothingThere(path, folder)) return;
            FailToChange(EACCES);
        }
        if (!LockNow(lock.Get(), LOCK_EX)) throw StoreError(StoreCode::InUse, HoldersCause(path));
    } while (!StillTheLockFile(path, lock));
    // A symbolic link at a name is removed as a name; nothing follows it.
    folder.Remove(path.name);
    for (const char* suffix : kLeftoverSuffixes) folder.Remove(path.name + suffix);
    folder.Remove(path.name + kLockFileSuffix);
}

}  // namespace qrvn
