#pragma once
// A small disk for a test: a tmpfs of a given size mounted on a fresh folder. The test
// process first moves into a mount namespace of its own (once), so that the programs
// it starts see the disk, nothing outside the process does, and the disk goes with the
// process however it ends. Mounting needs root (CAP_SYS_ADMIN).
//
// Chosen over a layer that fakes ENOSPC: the programs meet the real thing, the kernel
// refusing a write (or an extension of the shared-memory file) part way through, on
// every file they write, the log included.

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/support/support.h"

namespace qrvn::testing {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when the disk is mounted; otherwise why not.
    const std::string& Failure() const { return failure_; }
    const std::filesystem::path& Path() const { return folder_.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }

    // Fills the disk with the file "filler" until no more than left bytes are free;
    // false when it could not.
    bool FillLeaving(std::size_t left);
    // Removes the filler again.
    void Free();

private:
    ScratchDir folder_;
    std::string failure_;
};

}  // namespace qrvn::testing
