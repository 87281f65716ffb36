#pragma once
// Builds small zip code databases for tests, through the store itself.

#include <filesystem>
#include <string>
#include <vector>

#include "store/zip_table.h"

namespace qrvn::testing {

// The record that the row "ZIP|ST|CITY|AC" gives: a missing field is empty, every field
// is cut or blank-filled to its column's width, fields beyond the fourth are ignored.
ZipCodeRecord RecordOf(const std::string& row);

// Creates the database file `file` holding the zip code table with one record per row,
// in the given order. Each row is "ZIP|ST|CITY|AC"; a field that is missing is empty,
// and every field is cut or blank-filled to its column's width. With withIndexes the
// generator's three indexes (ZIP, STATE, AreaCode) are created after the rows are in.
// Meant for a file that does not exist yet. Every table is closed when it returns.
void MakeZipDatabase(const std::filesystem::path& file, const std::vector<std::string>& rows,
                     bool withIndexes = true);

}  // namespace qrvn::testing
