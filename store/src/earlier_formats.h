#pragma once
// Store files of an earlier format, brought to this version's (file_format.h) keeping
// every row.
//
// The formats, by the user version in the file's header:
//   0 (format 1) columns declared with the collation QRVN of the text order of the day,
//                indexes "T:N" over the columns themselves; no keys stored
//   2            each column C followed by "C:key", a stored column that SQLite generated
//                with qrvn_order_key(C) (codes 0 and 1 keyed as themselves), indexes over
//                those key columns; the row id not named
//   3            this version's tables and indexes (catalog.h), but the keys of the small
//                Latin-1 letters 0xE0-0xFE not yet folded onto their capitals'
// Every one of them carries the store's application id and page checksums
// (page_checksums.h), which have not changed. tests/store/fixtures holds a small file of
// each, made by the store of its day.
//
// Carrying forward is one transaction: each table of format 1 or 2 is copied, every row
// with its row id (so records of equal keys keep their order), into a table of this
// format that takes its name, and its indexes are built again under their names; a file
// of format 3 has its indexes built again. Then the header takes this format's number.
// A kill at any moment leaves the file of the earlier format or of this one, never a
// mix, and another program that opens the file meanwhile waits for the transaction
// (up to kLockWait) and finds the file of this format.

#include <cstdint>

struct sqlite3;

namespace qrvn {

// Whether this program said that it only reads (ReadDatabasesOnly, store.h): then no
// database of an earlier format, in a file or on a server, is brought forward.
bool ReadsDatabasesOnly();

// Whether formatVersion (the header's user version) is an earlier format this version
// reads.
bool IsEarlierFormat(std::int64_t formatVersion);

// Brings the store file open on db from its earlier format to this version's, in one
// transaction, when this program may write it and does not only read (ReadDatabasesOnly,
// store.h). Otherwise it fails with "Database needs repair", its cause naming the format
// and what mends the file; so does a unique index that refuses the keys of this format
// (two of its keys, once different, now equal). Every other failure is that of the
// write that failed (a full disk, another program's lock). A failure leaves the file as
// it was.
void CarryForward(sqlite3* db, std::int64_t formatVersion, int currentVersion);

}  // namespace qrvn
