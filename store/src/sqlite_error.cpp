#include "sqlite_error.h"

#include <sqlite3.h>

#include <cerrno>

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
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL: return StoreCode::InUse;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CONSTRAINT: return StoreCode::BadFileMode;
    default: return StoreCode::NeedsRepair;
    }
}

StoreError ErrorFor(sqlite3* db, int rc) {
    const StoreCode code = CodeFor(db, rc);
    if (code == StoreCode::InUse) {
        const char* file = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr;
        return StoreError(code, LockedCause(file != nullptr ? file : ""));
    }
    return StoreError(code);
}

void Fail(sqlite3* db, int rc) { throw ErrorFor(db, rc); }

}  // namespace qrvn::sqlite
