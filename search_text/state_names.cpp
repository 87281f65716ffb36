/*
 * Turns a state or territory, written as a name, an abbreviation or a two-letter code, into its
 * two-letter code. Spelling reduces the text to capital letters alone, after PlainLetters and
 * term::Capitals, dropping dots and blanks and refusing any other character. StateCodeOf then
 * looks that spelling up in a fixed table in which every code also names itself, so "TX", "Tex."
 * and "Texas" all lead to TX.
 */
#include "search_text/state_names.h"

#include <algorithm>
#include <iterator>

#include "search_text/letters.h"
#include "term/text_edge.h"

namespace qrvn::search_text {

namespace {

// One table entry: a spelling as Spelling produces it, and the two-letter code it stands for.
struct StateName {
    const char* spelling;  // in capitals, without dots or blanks
    const char* code;
};

// Every code names itself; then the names and abbreviations.
constexpr StateName StateNames[] = {
    {"AL", "AL"}, {"ALABAMA", "AL"}, {"ALA", "AL"},
    {"AK", "AK"}, {"ALASKA", "AK"},
    {"AZ", "AZ"}, {"ARIZONA", "AZ"}, {"ARIZ", "AZ"},
    {"AR", "AR"}, {"ARKANSAS", "AR"}, {"ARK", "AR"},
    {"CA", "CA"}, {"CALIFORNIA", "CA"}, {"CALIF", "CA"}, {"CAL", "CA"},
    {"CO", "CO"}, {"COLORADO", "CO"}, {"COLO", "CO"},
    {"CT", "CT"}, {"CONNECTICUT", "CT"}, {"CONN", "CT"},
    {"DE", "DE"}, {"DELAWARE", "DE"}, {"DEL", "DE"},
    {"DC", "DC"}, {"DISTRICTOFCOLUMBIA", "DC"},
    {"FL", "FL"}, {"FLORIDA", "FL"}, {"FLA", "FL"},
    {"GA", "GA"}, {"GEORGIA", "GA"},
    {"HI", "HI"}, {"HAWAII", "HI"},
    {"ID", "ID"}, {"IDAHO", "ID"},
    {"IL", "IL"}, {"ILLINOIS", "IL"}, {"ILL", "IL"},
    {"IN", "IN"}, {"INDIANA", "IN"}, {"IND", "IN"},
    {"IA", "IA"}, {"IOWA", "IA"},
    {"KS", "KS"}, {"KANSAS", "KS"}, {"KANS", "KS"}, {"KAN", "KS"},
    {"KY", "KY"}, {"KENTUCKY", "KY"},
    {"LA", "LA"}, {"LOUISIANA", "LA"},
    {"ME", "ME"}, {"MAINE", "ME"},
    {"MD", "MD"}, {"MARYLAND", "MD"},
    {"MA", "MA"}, {"MASSACHUSETTS", "MA"}, {"MASS", "MA"},
    {"MI", "MI"}, {"MICHIGAN", "MI"}, {"MICH", "MI"},
    {"MN", "MN"}, {"MINNESOTA", "MN"}, {"MINN", "MN"},
    {"MS", "MS"}, {"MISSISSIPPI", "MS"}, {"MISS", "MS"},
    {"MO", "MO"}, {"MISSOURI", "MO"},
    {"MT", "MT"}, {"MONTANA", "MT"}, {"MONT", "MT"},
    {"NE", "NE"}, {"NEBRASKA", "NE"}, {"NEBR", "NE"}, {"NEB", "NE"},
    {"NV", "NV"}, {"NEVADA", "NV"}, {"NEV", "NV"},
    {"NH", "NH"}, {"NEWHAMPSHIRE", "NH"},
    {"NJ", "NJ"}, {"NEWJERSEY", "NJ"},
    {"NM", "NM"}, {"NEWMEXICO", "NM"}, {"NMEX", "NM"},
    {"NY", "NY"}, {"NEWYORK", "NY"},
    {"NC", "NC"}, {"NORTHCAROLINA", "NC"},
    {"ND", "ND"}, {"NORTHDAKOTA", "ND"}, {"NDAK", "ND"},
    {"OH", "OH"}, {"OHIO", "OH"},
    {"OK", "OK"}, {"OKLAHOMA", "OK"}, {"OKLA", "OK"},
    {"OR", "OR"}, {"OREGON", "OR"}, {"OREG", "OR"}, {"ORE", "OR"},
    {"PA", "PA"}, {"PENNSYLVANIA", "PA"}, {"PENNA", "PA"}, {"PENN", "PA"},
    {"RI", "RI"}, {"RHODEISLAND", "RI"},
    {"SC", "SC"}, {"SOUTHCAROLINA", "SC"},
    {"SD", "SD"}, {"SOUTHDAKOTA", "SD"}, {"SDAK", "SD"},
    {"TN", "TN"}, {"TENNESSEE", "TN"}, {"TENN", "TN"},
    {"TX", "TX"}, {"TEXAS", "TX"}, {"TEX", "TX"},
    {"UT", "UT"}, {"UTAH", "UT"},
    {"VT", "VT"}, {"VERMONT", "VT"},
    {"VA", "VA"}, {"VIRGINIA", "VA"},
    {"WA", "WA"}, {"WASHINGTON", "WA"}, {"WASH", "WA"},
    {"WV", "WV"}, {"WESTVIRGINIA", "WV"}, {"WVA", "WV"},
    {"WI", "WI"}, {"WISCONSIN", "WI"}, {"WISC", "WI"}, {"WIS", "WI"},
    {"WY", "WY"}, {"WYOMING", "WY"}, {"WYO", "WY"},
    {"PR", "PR"}, {"PUERTORICO", "PR"},
    {"VI", "VI"}, {"VIRGINISLANDS", "VI"}, {"USVIRGINISLANDS", "VI"}, {"UNITEDSTATESVIRGINISLANDS", "VI"}, {"USVI", "VI"},
    {"GU", "GU"}, {"GUAM", "GU"},
    {"AS", "AS"}, {"AMERICANSAMOA", "AS"}, {"AMSAMOA", "AS"},
    {"MP", "MP"}, {"NORTHERNMARIANAISLANDS", "MP"}, {"NORTHERNMARIANAS", "MP"}, {"CNMI", "MP"},
};

// The letters of text in capitals, without dots and blanks; nothing when it holds
// anything else.
std::optional<std::string> Spelling(std::string_view text) {
    std::string spelling;
    // Dots and blanks are skipped only after the capitals are made, so "N. Dak." reaches the table
    // as NDAK and gives ND.
    for (const char c : term::Capitals(PlainLetters(text))) {
        if (c == '.' || c == ' ') continue;
        // Any other character, such as a digit or a hyphen, refuses the whole text rather than
        // being skipped: "N-Dak" gives no code.
        if (c < 'A' || c > 'Z') return std::nullopt;
        spelling += c;
    }
    return spelling;
}

}  // namespace

std::optional<std::string> StateCodeOf(std::string_view text) {
    const std::optional<std::string> spelling = Spelling(text);
    if (!spelling) return std::nullopt;
    // A linear search for an exact match over the whole table; the first entry with that spelling
    // gives the code.
    const auto named = std::find_if(std::begin(StateNames), std::end(StateNames),
                                    [&](const StateName& name) { return *spelling == name.spelling; });
    // An empty spelling, from text of only dots and blanks, matches no entry and ends here too.
    if (named == std::end(StateNames)) return std::nullopt;
    // The table's code is copied into a new string.
    return named->code;
}

}  // namespace qrvn::search_text
