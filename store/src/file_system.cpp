/*
 * Wraps the few system calls the store makes itself: a move-only owner of a descriptor, a file's
 * identity from fstat, non-blocking flock with a timed retry, and the mapping of errno values to
 * the store's failures.
 */
#include "file_system.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "store/store_error.h"

namespace qrvn {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        // The descriptor held before is closed first, and the self-move guard above keeps an
        // object from closing its own.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileId IdOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) FailToOpen(errno);
    return IdOf(status);
}

FileId IdOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool LockNow(int fd, int operation) {
    // An interrupted call is tried again, EWOULDBLOCK means a conflicting lock is held, and any
    // other error throws.
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return false;
        if (errno != EINTR) FailToOpen(errno);
    }
    return true;
}

bool LockWithin(int fd, int operation) {
    // The clock is read only once the lock is found held: most locks are free.
    if (LockNow(fd, operation)) return true;
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::microseconds(100);
    while (!LockNow(fd, operation)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        // Pauses double from 100 microseconds up to 20 milliseconds: 100, 200, ... 12800, then
        // 20000 each time until the deadline passes.
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    return true;
}

namespace {

std::string CauseOf(int error, const std::string& what) {
    const std::string said = std::strerror(error);
    return what.empty() ? said : what + ": " + said;
}

}  // namespace

void FailToOpen(int error, const std::string& what) {
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) throw StoreError(StoreCode::DiskFull);
    if (error == ENOMEM) throw StoreError(StoreCode::InsufficientBuffers);
    throw StoreError(StoreCode::BadFileNameOrNumber, CauseOf(error, what));
}

void FailToChange(int error, const std::string& what) {
    // Refusals become Bad file mode; every other error falls through to FailToOpen's mapping.
    if (error == EACCES || error == EPERM || error == EROFS) throw StoreError(StoreCode::BadFileMode, CauseOf(error, what));
    FailToOpen(error, what);
}

}  // namespace qrvn
