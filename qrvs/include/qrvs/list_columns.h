#pragma once
// Which columns of an address list hold the zip code, the city and the state: found by
// the names in its header row, or named by the user (--columns=ZIP,CITY,STATE).
//
// Names are compared without regard to letter case, blanks around them, and the blanks,
// underscores and hyphens within them ("Zip Code", "zip_code" and "ZIPCODE" are one
// name). Found by the header, the columns are those named
//   zip code ... zip, zip code, zipcode, zip5, postal code
//   city ....... city, town
//   state ...... state, st
// the first of each where several are (a header may name two columns alike). Only the
// zip code's column must be there; a list without a city or a state column is checked by
// what it has.
//
// Failures (ListError, list_reader.h):
//   no zip code column in the header ..... ListErrorCode::NoZipColumn, "no zip code
//     column in the header (zip, zip code, zipcode, zip5 or postal code; or --columns)"
//   a column named that the header lacks . ListErrorCode::NoSuchColumn, "no column
//     'NAME' in the header"
// and for --columns itself (cmdline::UsageError BadValue): more than three names, or
// an empty name for the zip code: "--columns takes ZIP[,CITY[,STATE]]".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qrvn::quick {

struct ColumnNames {
    std::string zip;
    std::optional<std::string> city;   // none, or an empty name: no city column
    std::optional<std::string> state;  // likewise
};

// The names of --columns=ZIP[,CITY[,STATE]]; throws cmdline::UsageError.
ColumnNames ReadColumnNames(std::string_view option);

struct ListColumns {
    std::size_t zip;
    std::optional<std::size_t> city;
    std::optional<std::size_t> state;
};

// The columns of header (its fields as read), by names when given, else by the usual
// names above; throws ListError.
ListColumns FindColumns(const std::vector<std::string_view>& header, const std::optional<ColumnNames>& names);

}  // namespace qrvn::quick
