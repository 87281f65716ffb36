#pragma once
// The programs holding locks on a database's files, named for the person who waits for
// them: what the system shows in /proc/locks (flock and POSIX locks, their process,
// file and bytes), with each process's name (/proc/PID/comm) and user (the real user of
// /proc/PID/status). A system without /proc, or a process in another process namespace
// or behind a /proc mounted with hidepid, shows less: whatever cannot be seen is left
// out, never guessed. Open file description locks (F_OFD_SETLK) show no process and are
// left out too.

#include <cstdint>
#include <string>
#include <vector>

namespace qrvn {

// Where a lock that holds a program up may lie: a file (never through a symbolic link)
// and a range of its bytes, first to last; a lock on any byte of the range counts.
struct LockPlace {
    std::string path;
    std::int64_t first = 0;
    std::int64_t last = INT64_MAX;
};

// The cause given for a failure on a lock another program holds at one of places: "the
// table is locked by qrvn (process 4242, user clerk), flock (process 4300, user
// mallory)", each process once, this one left out; "the table is locked by another
// program" when none can be named. Never throws.
std::string LockedCause(const std::vector<LockPlace>& places);

}  // namespace qrvn
