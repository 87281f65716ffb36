#pragma once
// How Quick Search reads what the user typed.

#include <string>

#include "search_text/alternatives.h"

namespace qrvn::app {

// Split at the first comma: the city is what stands before it and the state what stands
// after it, each put in capitals (term::Capitals) and stripped of
// blanks at both ends. Without a comma the whole text, untouched, is the state and the
// city is empty.
search_text::CityAndState ReadQuickSearch(const std::string& typed);

}  // namespace qrvn::app
