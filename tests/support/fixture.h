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

// The kept zip code database of an earlier store file format (1, 2 or 3), made by the
// store of its day (tests/store/fixtures/make-earlier-formats.sh). Its rows, in the order
// they were inserted (one more was inserted and deleted between New York and CA\xd1ON CITY):
//   81212|CO|Ca\xf1on City|719   87532|NM|Espa\xf1ola|505    10001|NY|New York|212
//   81212|CO|CA\xd1ON CITY|719   00601|PR|Adjuntas|787       87532|NM|ESPA\xd1OLA|505
//   99501|AK|Anchorage|907
// and its indexes the generator's (ZIP, STATE, AreaCode) and CITY over City.
std::filesystem::path EarlierFormatDatabase(int format);

}  // namespace qrvn::testing
