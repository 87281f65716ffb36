#pragma once
// Page checksums: every page of a store file ends with a checksum of the rest of the
// page, in the bytes SQLite reserves at the end of each page (kPageChecksumBytes, set
// when the file is created). A page is sealed whenever it is written to the database
// file and checked whenever it is read from it (or mapped), so that a page damaged on
// disk makes the read fail with SQLITE_IOERR_DATA ("Database needs repair") instead of
// giving wrong records. The checksum starts from the page's number, so that a page of
// zeros, or a page found at another page's place, does not pass either.
//
// This is a layer of SQLite's file system (VFS) over the one that was the default,
// made the default itself. It acts only on main database files whose header reserves
// exactly kPageChecksumBytes per page; every other file (a foreign database, the log,
// its shared index, a journal) passes through untouched. Pages in the log are not
// checked: SQLite's frame checksums guard them there, and each is sealed when a
// checkpoint writes it into the database file.

#include <cstdint>

namespace qrvn {

inline constexpr int kPageChecksumBytes = 8;

// Writes the checksum into the reserved end of page, of size bytes, found at offset in
// the database file.
void SealPage(unsigned char* page, int size, std::int64_t offset);

// Makes the checksum layer SQLite's default file system; only the first call acts. Call
// it before opening a connection.
void UsePageChecksums();

}  // namespace qrvn
