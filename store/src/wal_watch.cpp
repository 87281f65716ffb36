#include "wal_watch.h"

#include <sqlite3.h>

#include <atomic>

namespace qrvn {

namespace {

// The wal-index is mapped in regions of 32 KiB; the header opens the first.
constexpr int kRegionSize = 32768;
constexpr std::uint32_t kWalIndexVersion = 3007000;
constexpr std::size_t kHeaderWords = 12;  // one copy: 48 bytes
constexpr std::size_t kIsInitByte = 12;   // after iVersion, unused, iChange

}  // namespace

WalWatch::WalWatch(sqlite3* db) {
    // The log, which SQLite keeps open from the connection's first read of a file in WAL
    // mode on (in rollback mode, none is open before the connection writes).
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || log == nullptr ||
        log->pMethods == nullptr) {
        return;
    }
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr || file->pMethods->iVersion < 2 || file->pMethods->xShmMap == nullptr) {
        return;
    }
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kRegionSize, 0, &region) == SQLITE_OK && region != nullptr) {
        header_ = static_cast<std::uint32_t*>(const_cast<void*>(region));
    }
}

bool WalWatch::Read(Header& header) const {
    if (header_ == nullptr) return false;
    Header second{};
    for (std::size_t i = 0; i < kHeaderWords; ++i) {
        header[i] = std::atomic_ref<std::uint32_t>(header_[i]).load(std::memory_order_acquire);
    }
    for (std::size_t i = 0; i < kHeaderWords; ++i) {
        second[i] = std::atomic_ref<std::uint32_t>(header_[kHeaderWords + i]).load(std::memory_order_acquire);
    }
    const unsigned char isInit = reinterpret_cast<const unsigned char*>(header.data())[kIsInitByte];
    return header == second && header[0] == kWalIndexVersion && isInit == 1;
}

void WalWatch::Mark() { hasMark_ = Read(marked_); }

bool WalWatch::Unchanged() const {
    Header now{};
    return hasMark_ && Read(now) && now == marked_;
}

}  // namespace qrvn
