#pragma once
// Forgiving search text: the other readings of a city and a state as typed, to be tried
// in turn when the text as typed finds no row. A search that finds its rows with the
// text as typed lands where it always has; only one that finds none tries these.

#include <string>
#include <vector>

namespace qrvn::search_text {

// A search's city and state, in capitals and trimmed (either may be empty).
struct CityAndState {
    std::string city;
    std::string state;
    bool operator==(const CityAndState&) const = default;
};

// The readings of typed other than typed itself, in the order to try them; empty when
// there is none. A state's readings are the state as typed and the code it names
// (StateCodeOf: "GEORGIA" and "GA." give GA). A city's readings are the city as typed,
// its plain letters (PlainLetters: "ESPAÑOLA" gives ESPANOLA), and the other
// spellings of each (OtherCitySpellings: "ST. LOUIS" gives SAINT LOUIS). Every pair of
// a state reading and a city reading is a reading, the state as typed first and then
// the city as typed first; none repeats.
std::vector<CityAndState> ForgivingAlternatives(const CityAndState& typed);

}  // namespace qrvn::search_text
