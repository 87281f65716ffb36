#pragma once
// The zip code table and the last import (last_import.h) as an update and the list of
// changes read them: both opened, every record read, a row shown as a line of text.

#include <string>

#include "qrvngen/row_matching.h"
#include "store/store.h"

namespace qrvn {

inline constexpr TableHandle ZipTableHandle = 2;
inline constexpr TableHandle LastImportTableHandle = 3;

// Opens the zip code table and the last import of database under their handles (the
// last import's table is made, empty, where it is missing). A database that is not there
// gives RunError("File not found") at its location (DatabaseLocation, store.h), and
// nothing is made.
void OpenZipAndLastImport(const std::string& database);

// Every record of the table under handle, in storage order.
Records AllRecords(TableHandle handle);

// record as "ZIP|ST|CITY|AC", each field without its blank fill, every character one
// the terminal can show (a control character as a visible escape).
std::string ShownRow(const std::string& record);

}  // namespace qrvn
