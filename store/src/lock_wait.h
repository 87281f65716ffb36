#pragma once
// How long a program waits for another program's lock before it gives up, on a store
// file (SQLite's busy wait, the store's lock files) and on a server (the session's
// lock_timeout, the store's advisory locks, a retry while a table is locked) alike.

#include <chrono>

namespace qrvn {

inline constexpr std::chrono::seconds kLockWait{30};

}  // namespace qrvn
