#pragma once
// Turns an SQLite result code into the store's failure (store_error.h).
//
//   SQLITE_FULL, or an I/O error whose cause is ENOSPC, EDQUOT
//   or EFBIG (the file size limit) .......................... "Disk full"
//   SQLITE_NOMEM, SQLITE_IOERR_NOMEM ......................... "Insufficient ISAM buffers"
//   SQLITE_CANTOPEN (folder missing, no permission to create
//   or open the file) ........................................ "Bad file name or number"
//   SQLITE_BUSY after the busy timeout, SQLITE_PROTOCOL (another
//   program holds a lock of the file or of its shared index,
//   e.g. one that SQLite's recovery of the index needs, and
//   SQLite gave up after its own retries) ..................... "Database in use by another program"
//   SQLITE_LOCKED (a change this program's own reading holds
//   up), SQLITE_READONLY/PERM (the file or its folder is
//   write-protected), SQLITE_CONSTRAINT (a unique index refused
//   a key) .................................................... "Bad file mode"
//   everything else (SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_IOERR_DATA
//   (a page failing its checksum), other I/O errors, a schema
//   that is not the store's) .................................. "Database needs repair"
// A lock is never taken for damage: the caller that was writing turns "Database in use
// by another program" into "Bad file mode" (sqlite_file.h). The failure of a lock
// carries the programs holding it as its cause (lock_holders.h).

#include <string>

#include "store/store_error.h"

struct sqlite3;

namespace qrvn::sqlite {

// The failure for result code rc (extended or primary) on connection db (may be null).
StoreCode CodeFor(sqlite3* db, int rc);

// What SQLite knows of a failure to open or write a file (SQLITE_CANTOPEN, READONLY,
// PERM), for StoreError::Cause: the system's text for the error it met ("Permission
// denied"), or else its own message ("attempt to write a readonly database"); empty for
// every other failure, whose message says what there is to say.
std::string CauseFor(sqlite3* db, int rc);

// The failure for result code rc on connection db: CodeFor's code, with its cause
// (CauseFor's, or the programs holding a lock that kept it).
StoreError ErrorFor(sqlite3* db, int rc);

// Throws ErrorFor(db, rc).
[[noreturn]] void Fail(sqlite3* db, int rc);

}  // namespace qrvn::sqlite
