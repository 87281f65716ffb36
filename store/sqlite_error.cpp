/*
 * Turns an SQLite result code into the text of one of the store's failure messages. Extended codes
 * and the system error number are checked first, then the primary code (the low byte), and any
 * primary code not listed reads as needing repair.
 */
#include "store/sqlite_error.h"

#include <sqlite3.h>

#include <cerrno>

#include "store/store_error.h"

namespace qrvn::sqlite {

std::string MessageFor(sqlite3* db, int rc) {
    if (rc == SQLITE_IOERR_NOMEM) return StoreMessage::InsufficientBuffers;
    if (rc == SQLITE_IOERR_DATA) return StoreMessage::NeedsRepair;  // a page failed its checksum
    // An I/O failure caused by no space, an exhausted quota or a file grown too large reads as a
    // full disk. The system error number is asked of the connection, so this happens only when db
    // is given.
    if ((rc & 0xFF) == SQLITE_IOERR && db != nullptr) {
        const int cause = sqlite3_system_errno(db);
        if (cause == ENOSPC || cause == EDQUOT || cause == EFBIG) return StoreMessage::DiskFull;
    }
    switch (rc & 0xFF) {
    case SQLITE_FULL: return StoreMessage::DiskFull;
    case SQLITE_NOMEM: return StoreMessage::InsufficientBuffers;
    case SQLITE_CANTOPEN: return StoreMessage::BadFileNameOrNumber;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CONSTRAINT: return StoreMessage::BadFileMode;
    default: return StoreMessage::NeedsRepair;
    }
}

void Fail(sqlite3* db, int rc) { throw StoreError(MessageFor(db, rc)); }

}  // namespace qrvn::sqlite
