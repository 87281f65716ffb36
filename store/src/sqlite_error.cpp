#include "sqlite_error.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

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

void Fail(sqlite3* db, int rc) { throw StoreError(CodeFor(db, rc), CauseFor(db, rc)); }

}  // namespace qrvn::sqlite
