#pragma once
// What makes an SQLite file a store file: the application id "QRVN" in its header, the
// format version in the header's user version (4: indexes on joined order keys,
// catalog.h, whose small Latin-1 letters rank with their capitals), kPageChecksumBytes
// reserved at the end of every page for its checksum (page_checksums.h), and
// write-ahead-log mode.

#include <functional>
#include <string>

struct sqlite3;

namespace qrvn {

// The bytes of a new, empty store file (no table yet), its pages sealed.
std::string EmptyStoreImage();

// Checks that the file open on db is a store file of this format, and brings a file of an
// earlier format to this one (earlier_formats.h), calling endRead first: carrying forward
// writes, so a read transaction the caller holds on db must end. "Database needs repair"
// otherwise: a foreign SQLite file; a file of a later format, or of an earlier one that
// this program may not carry forward, with a cause that says so.
void CheckStoreFile(sqlite3* db, const std::function<void()>& endRead);

}  // namespace qrvn
