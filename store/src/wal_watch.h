#pragma once
// Tells, without a lock or a system call, whether any connection (of this program or
// another) may have committed to a database file in write-ahead-log mode since a
// moment marked before.
//
// Every commit in WAL mode rewrites the wal-index header (the first 96 bytes of the
// shared-memory file SQLite maps: two copies of a 48-byte header, written one after the
// other; the format is described in SQLite's "WAL-mode File Format" document). When
// both copies still hold exactly the bytes marked, no commit has ended since the mark.
// Whenever the header cannot be read or looks other than expected (not mapped yet, not
// initialised, another version, copies that differ mid-update), Unchanged() answers
// false, which only costs the caller a fresh read transaction.

#include <array>
#include <cstdint>

struct sqlite3;

namespace qrvn {

class WalWatch {
public:
    // Watches db's main file when the connection has the file's log open: once it has
    // read the file in WAL mode, so that SQLite has mapped the header. Otherwise
    // Unchanged() is always false.
    explicit WalWatch(sqlite3* db);

    // Remembers the header as it is now. Call it before the read transaction whose
    // freshness Unchanged() is to tell begins.
    void Mark();
    // True only when the header is readable and has not changed since Mark().
    bool Unchanged() const;

private:
    using Header = std::array<std::uint32_t, 12>;
    // Reads a consistent header into header; false when there is none to read.
    bool Read(Header& header) const;
    std::uint32_t* header_ = nullptr;
    Header marked_{};
    bool hasMark_ = false;
};

}  // namespace qrvn
