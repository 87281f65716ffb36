#pragma once
// The screens of the quick-search command: the page header, the listing's row and
// closing lines, and the usage text. Each "row" is one line written to the screen.
// The screen shows stored text (the search line, a row's fields) through the text edge:
// control characters as visible escapes, Latin-1 in the locale's characters; the widths
// below count the stored characters.

#include <string_view>

#include "store/zip_table.h"
#include "term/text_screen.h"

namespace qrvn::quick {

// Screen rows of a page: the header takes rows 1 to 7, a page lists at most 15 rows (8
// to 22), and the prompt between pages stands on row 24.
inline constexpr int HeaderLastRow = 7;
inline constexpr int ListingLastRow = 22;
inline constexpr int PromptRow = 24;

// Clears the screen and writes rows 1 to 5: the banner, two empty rows, the search
// line (for a city and a state: city, ", ", state) and an empty row.
void ShowPageTop(term::TextScreen& screen, std::string_view searchLine);
// Rows 6 and 7: the column header and an empty row.
void ShowColumnHeader(term::TextScreen& screen);
// The whole header, rows 1 to 7.
void ShowPageHeader(term::TextScreen& screen, std::string_view searchLine);

// One listed row, 48 characters: State in 3 columns, a blank, City in 27, two blanks,
// ZipCode in 10, a blank, AreaCode in 4, each field with the blank fill it was read with.
void ShowRow(term::TextScreen& screen, const ZipCodeRecord& record);
// An empty line, "    No More Matches Found", an empty line.
void ShowNoMoreMatches(term::TextScreen& screen);
// "Press any key . . ." at row 24, column 1, with no line end.
void ShowPrompt(term::TextScreen& screen);

// Clears the screen and writes the banner, how to call the command, and examples.
void ShowUsage(term::TextScreen& screen);

}  // namespace qrvn::quick
