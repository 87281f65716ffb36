/*
 * Mounts a tmpfs of a fixed size on a scratch folder after the process has moved once into a
 * private mount namespace, and fills it on demand so that only a chosen number of bytes stays
 * free.
 */
#include "tests/faults/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qrvn::testing {

namespace {

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

// Moves the process into a mount namespace of its own whose mounts do not propagate
// back; empty when that worked.
const std::string& PrivateMounts() {
    // A static local, so unshare runs at most once per process and later disks reuse its result, a
    // failure message included.
    static const std::string failure = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return Failed("unshare(CLONE_NEWNS)");
        // Making every mount under / private keeps the new tmpfs from propagating to the parent
        // namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Failed("making / private");
        return "";
    }();
    return failure;
}

}  // namespace

SmallDisk::SmallDisk(std::size_t bytes) : failure_(PrivateMounts()) {
    // Without the namespace no mount is tried; the kept failure also makes the destructor skip the
    // unmount.
    if (!failure_.empty()) return;
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        failure_ = Failed("mounting a tmpfs");
    }
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH unmounts even while programs still hold files open on the disk.
    if (failure_.empty()) ::umount2(Path().c_str(), MNT_DETACH);
}

bool SmallDisk::FillLeaving(std::size_t left) {
    const int fd = ::open((Path() / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return false;
    const std::vector<char> block(4096, 'F');
    off_t size = 0;
    // Writes 4096-byte blocks until write returns 0 or -1; size counts every byte written, partial
    // writes included.
    for (ssize_t written; (written = ::write(fd, block.data(), block.size())) > 0;) size += written;
    const bool full = errno == ENOSPC;
    // With 40960 bytes written and left 8192, the file is cut to 32768; when left is at least
    // size, the file is cut to 0.
    const bool trimmed = ::ftruncate(fd, size > static_cast<off_t>(left) ? size - static_cast<off_t>(left) : 0) == 0;
    ::close(fd);
    return full && trimmed;
}

void SmallDisk::Free() { std::filesystem::remove(Path() / "filler"); }

}  // namespace qrvn::testing
