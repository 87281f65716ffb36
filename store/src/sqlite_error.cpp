#include "sqlite_error.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "lock_holders.h"
#include "store/store_error.h"

namespace qrvn::sqlite {

StoreCode CodeFor(sqlite3* db, int rc) {
    if (rc == SQLITE_IOERR_NOMEM) return StoreCode::InsufficientBuffers;
    if (rc == SQLITE_IOERR_DATA) return StoreCode::NeedsRepair;  // a page failed its checksum
    if ((rc & 0xFF) == SQLITE_IOERR && db != nullptr) {
        const int cause = sqlite3_system_errno(db);
        if (cause == ENOSPC || cause == EDQUOT || cause == EFBIG) return StoreCode::DiskFull;
    }
    switch (rc & 0xFF) {
    case SQLITE_FULL: return StoreCode::DiskFull;
    case SQLITE_NOMEM: return StoreCode::InsufficientBuffers;
    case SQLITE_CANTOPEN: return StoreCode::BadFileNameOrNumber;
    case SQLITE_BUSY:
    case SQLITE_PROTOCOL: return StoreCode::InUse;
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CONSTRAINT: return StoreCode::BadFileMode;
    default: return StoreCode::NeedsRepair;
    }
}

std::string CauseFor(sqlite3* db, int rc) {
    switch (rc & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM: {
        const int system = db != nullptr ? sqlite3_system_errno(db) : 0;
        if (system != 0) return std::strerror(system);
        // The connection's message, when it is of this failure; the code's otherwise.
        const bool told = db != nullptr && (sqlite3_extended_errcode(db) == rc || sqlite3_errcode(db) == rc);
        return told ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    default: return {};
    }
}

StoreError ErrorFor(sqlite3* db, int rc) {
    const StoreCode code = CodeFor(db, rc);
    if (code != StoreCode::InUse) return StoreError(code, CauseFor(db, rc));
    // The locks that hold a write or the shared index's recovery up lie in the shared
    // index: the writers' lock, the checkpointer's and the recovering program's, its
    // bytes 120 to 122 (SQLite's "WAL-mode File Format").
    const char* file = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr;
    if (file == nullptr || *file == '\0') return StoreError(code, LockedCause({}));
    return StoreError(code, LockedCause({{std::string(file) + "-shm", 120, 122}}));
}

void Fail(sqlite3* db, int rc) { throw ErrorFor(db, rc); }

}  // namespace qrvn::sqlite
