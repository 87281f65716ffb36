/*
 * Draws the text format's screens on a TextScreen. These are a page top with the banner and the
 * search line, the column header, one fixed-width line per row, the closing "No More Matches
 * Found" line, and the key prompt placed at PromptRow, plus the usage screen. ShowPageHeader is
 * the top followed by the header, as each new page needs.
 */
#include "qrvs/pages.h"

namespace qrvn::quick {

namespace {

constexpr const char* Banner = "Quorvane Quick Search v1.0    06/15/93";
constexpr const char* ColumnHeader = "St  --------- City ------------  Zip Code   AC";

// text left-justified in a field of width columns: cut, or filled with blanks.
std::string Fit(std::string text, std::size_t width) {
    // resize both cuts a longer text and pads a shorter one with blanks, so every column keeps its
    // width.
    text.resize(width, ' ');
    return text;
}

}  // namespace

void ShowPageTop(term::TextScreen& screen, std::string_view searchLine) {
    screen.ClearScreen();
    screen.WriteLine(Banner);
    screen.WriteLine();
    screen.WriteLine();
    screen.WriteLine(searchLine);
    screen.WriteLine();
}

void ShowColumnHeader(term::TextScreen& screen) {
    screen.WriteLine(ColumnHeader);
    screen.WriteLine();
}

void ShowPageHeader(term::TextScreen& screen, std::string_view searchLine) {
    ShowPageTop(screen, searchLine);
    ShowColumnHeader(screen);
}

void ShowRow(term::TextScreen& screen, const ZipCodeRecord& record) {
    screen.WriteLine(Fit(record.Get(ZipField::State), 3) + " " + Fit(record.Get(ZipField::City), 27) + "  " +
                      Fit(record.Get(ZipField::ZipCode), 10) + " " + Fit(record.Get(ZipField::AreaCode), 4));
}

void ShowNoMoreMatches(term::TextScreen& screen) {
    screen.WriteLine();
    screen.WriteLine("    No More Matches Found");
    screen.WriteLine();
}

void ShowPrompt(term::TextScreen& screen) {
    screen.PlaceCursor(PromptRow, 1);
    screen.Write("Press any key . . .");
}

void ShowUsage(term::TextScreen& screen) {
    screen.ClearScreen();
    screen.WriteLine(Banner);
    screen.WriteLine();
    screen.WriteLine("Usage:  QRVS  city name, state");
    screen.WriteLine();
    screen.WriteLine("Examples:  QRVS Saint Joseph, MI");
    screen.WriteLine("           QRVS Athens, MI");
    screen.WriteLine();
    screen.WriteLine();
    screen.WriteLine();
}

}  // namespace qrvn::quick
