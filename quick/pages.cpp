/*
 * Draws the listing's screens on a Console. There is a page top (cleared screen, banner, search
 * line), a column header, one fixed-width line per record, the end-of-matches notice, a key prompt
 * at a fixed row, and the usage screen. ShowPageHeader pairs the top and the header so each new
 * page starts alike.
 */
#include "quick/pages.h"

namespace qrvn::quick {

namespace {

constexpr const char* Banner = "Quorvane Quick Search v1.0    06/15/93";
constexpr const char* ColumnHeader = "St  --------- City ------------  Zip Code   AC";

// text left-justified in a field of width columns: cut, or filled with blanks.
std::string Fit(std::string text, std::size_t width) {
    // resize cuts longer text and pads shorter text with blanks: "MI" at width 3 becomes "MI ".
    text.resize(width, ' ');
    return text;
}

}  // namespace

void ShowPageTop(Console& console, const SearchText& search) {
    console.ClearScreen();
    console.WriteLine(Banner);
    console.WriteLine();
    console.WriteLine();
    console.WriteLine(search.city + ", " + search.state);
    console.WriteLine();
}

void ShowColumnHeader(Console& console) {
    console.WriteLine(ColumnHeader);
    console.WriteLine();
}

void ShowPageHeader(Console& console, const SearchText& search) {
    ShowPageTop(console, search);
    ShowColumnHeader(console);
}

void ShowRow(Console& console, const ZipCodeRecord& record) {
    // Widths 3, 27, 10 and 4 with gaps of 1, 2 and 1 put each field under its heading in
    // ColumnHeader; longer values are cut.
    console.WriteLine(Fit(record.Get(ZipField::State), 3) + " " + Fit(record.Get(ZipField::City), 27) + "  " +
                      Fit(record.Get(ZipField::ZipCode), 10) + " " + Fit(record.Get(ZipField::AreaCode), 4));
}

void ShowNoMoreMatches(Console& console) {
    console.WriteLine();
    console.WriteLine("    No More Matches Found");
    console.WriteLine();
}

void ShowPrompt(Console& console) {
    // The prompt goes to column 1 of PromptRow whatever number of lines the page holds.
    console.PlaceCursor(PromptRow, 1);
    console.Write("Press any key . . .");
}

void ShowUsage(Console& console) {
    console.ClearScreen();
    console.WriteLine(Banner);
    console.WriteLine();
    console.WriteLine("Usage:  QRVS  city name, state");
    console.WriteLine();
    console.WriteLine("Examples:  QRVS Saint Joseph, MI");
    console.WriteLine("           QRVS Athens, MI");
    console.WriteLine();
    console.WriteLine();
    console.WriteLine();
}

}  // namespace qrvn::quick
