#pragma once
// Forgiving search text: the other readings of a city and a state as typed, to be tried
// in turn when the text as typed finds no row. A search that finds its rows with the
// text as typed lands where it always has; only one that finds none tries these.
// Nothing here fails; a text with no other reading gives none.
//
// Choices made here:
//   - Which rows are a search's own is the caller's to judge, by FieldMatches
//     (row_match.h): its city begins with the city typed, and its state is, for the text
//     as typed, the state as the store's seek takes it (StateAsSought: "MISSISSIPPI" is
//     MI, so "Jackson, Mississippi" lists JACKSON, MI as it always has), and for a
//     forgiving reading its state exactly (so "St. Louis, Missouri", which finds no
//     ST. LOUIS in MI, tries SAINT LOUIS in MO, not in MI).
//   - Letters with accents in a row cannot be found from plain letters typed: the
//     store's order puts them after Z, and there is one reading per text typed, not
//     per row. The shipped rows are plain ASCII.

#include <optional>
#include <string>
#include <vector>

namespace qrvn::search_text {

// A search's city and state, in capitals and trimmed (either may be empty).
struct CityAndState {
    std::string city;
    std::string state;
    bool operator==(const CityAndState&) const = default;
};

// A search text split at its first comma: the city is what stands before it and the
// state what stands after it, each in capitals (term::Capitals) and trimmed of blanks at
// both ends. Nothing when the text has no comma.
std::optional<CityAndState> SplitAtFirstComma(const std::string& text);

// The readings of typed other than typed itself, in the order to try them; empty when
// there is none. A state's readings are the state as typed and the code it names
// (StateCodeOf: "GEORGIA" and "GA." give GA). A city's readings are the city as typed,
// its plain letters (PlainLetters: "ESPAÑOLA" gives ESPANOLA), and the other
// spellings of each (OtherCitySpellings: "ST. LOUIS" gives SAINT LOUIS). Every pair of
// a state reading and a city reading is a reading, the state as typed first and then
// the city as typed first; none repeats.
std::vector<CityAndState> ForgivingAlternatives(const CityAndState& typed);

// state as the store's seek takes it: cut to the two characters of the State column.
std::string StateAsSought(const std::string& state);

}  // namespace qrvn::search_text
