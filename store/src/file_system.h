#pragma once
// The few file system services the store uses beyond SQLite: descriptors that close
// themselves, a file's identity, waiting for a lock, and the store's failure for a
// system error.

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "lock_wait.h"

namespace qrvn {

// An open file descriptor, closed when the object goes (or -1: none).
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A file's identity: its device and inode.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FileId&) const = default;
};

// The identity of the file open on fd ("Bad file name or number" when it cannot be
// told).
FileId IdOf(int fd);
// The identity of the file a stat call described.
FileId IdOf(const struct stat& status);

// Takes a flock lock (LOCK_SH or LOCK_EX) on fd, trying again while another program
// holds a conflicting one, for up to kLockWait; false when it is still held then.
bool LockWithin(int fd, int operation);
// Takes a flock lock at once; false when another open file holds a conflicting one.
bool LockNow(int fd, int operation);

// The store's failure for a system error met while opening, creating or reading a file:
//   ENOSPC, EDQUOT, EFBIG .............. "Disk full"
//   ENOMEM ............................. "Insufficient ISAM buffers"
//   anything else ...................... "Bad file name or number"
// The cause (StoreError::Cause) of "Bad file name or number" and "Bad file mode" is the
// system's text for error, after what was being done when there is a word for it:
// "making QRVN.DBZ-shm: Permission denied".
[[noreturn]] void FailToOpen(int error, const std::string& what = "");
// The same for a system error met while changing a folder (removing a file), where a
// refusal (EACCES, EPERM, EROFS) gives "Bad file mode".
[[noreturn]] void FailToChange(int error, const std::string& what = "");

}  // namespace qrvn
