#pragma once
// The states, the District of Columbia and the territories by their names and their
// usual abbreviations, so that "Georgia", "Ga." and "Calif." can stand for GA and CA.

#include <optional>
#include <string>
#include <string_view>

namespace qrvn::search_text {

// The two-letter code that text names, in capitals; nothing when it names none.
// text may be in either case, with accents, dots and blanks as people write them:
// a full name ("New York", "district of columbia"), an abbreviation with or without
// its dots ("Calif.", "N. Dak.", "Penna"), or the code itself ("ga", "N.Y.").
//
// Choices made here:
//   - Dots and blanks are left out before the comparison, so "N.Y.", "N Y" and "NY"
//     are one text, as are "New York" and "NEWYORK". Any other character (a digit, a
//     hyphen, a comma) makes the text name nothing.
//   - The abbreviations are those of the Government Printing Office and of the news
//     agencies' style books, plus the common "Penna", "Wisc" and "Cal".
//   - Territories with a zip code of their own count: Puerto Rico, the Virgin Islands,
//     Guam, American Samoa, the Northern Mariana Islands, also by the names people
//     write them with ("U.S. Virgin Islands", "USVI", "Am. Samoa", "Northern
//     Marianas", "CNMI").
std::optional<std::string> StateCodeOf(std::string_view text);

}  // namespace qrvn::search_text
