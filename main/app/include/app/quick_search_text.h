#pragma once
// How Quick Search reads what the user typed.

#include <string>

namespace qrvn::app {

struct StateAndCity {
    std::string state;
    std::string city;
};

// Split at the first comma: the city is what stands before it and the state what stands
// after it, each put in capitals and stripped of blanks at both ends. Without a comma
// the whole text, untouched, is the state and the city is empty.
StateAndCity ReadQuickSearch(const std::string& typed);

}  // namespace qrvn::app
