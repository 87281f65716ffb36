#pragma once
// The other ways a city's name is written: "St. Louis" for SAINT LOUIS, "Ft. Wayne" for
// FORT WAYNE, "Mt. Vernon" for MOUNT VERNON, and the short forms the table itself uses
// for a few cities (ST JOHN, FT MITCHELL, MT ZION).

#include <string>
#include <string_view>
#include <vector>

namespace qrvn::search_text {

// The other spellings of city (in capitals), most likely first; empty when there is
// none. At its start "ST." or "ST " gives SAINT, "STE." or "STE " SAINTE, "FT." or "FT "
// FORT, "MT." or "MT " MOUNT, each followed by one blank and the rest of the name
// ("ST.LOUIS" and "ST. LOUIS" both give "SAINT LOUIS"); and the long words at its start
// give their short forms: "SAINT " gives "ST ", "SAINTE " "STE ", "FORT " "FT ", "MOUNT "
// "MT ".
//
// Choices made here:
//   - Only the first word is read this way: a name such as "BAY ST. LOUIS" is searched
//     as typed.
//   - A short form with nothing after it ("ST.") gives the long word alone (SAINT), which
//     begins every city that begins with it.
std::vector<std::string> OtherCitySpellings(std::string_view city);

// The key by which two spellings of one city compare equal: city (stored text) in
// capitals and plain letters (PlainLetters), its blanks trimmed and each run of them
// made one, and a short form at its start spelled out ("St. Louis", "ST LOUIS" and
// "Saint Louis" all give SAINT LOUIS; "Ste." SAINTE, "Ft." FORT, "Mt." MOUNT).
std::string CityKey(std::string_view city);

}  // namespace qrvn::search_text
