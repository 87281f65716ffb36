#pragma once
// How Quick Search reads what the user typed.

#include <string>

#include "search_text/alternatives.h"

namespace qrvn::app {

// Split at the first comma (search_text::SplitAtFirstComma). Without a comma the whole
// text, untouched, is the state and the city is empty.
search_text::CityAndState ReadQuickSearch(const std::string& typed);

}  // namespace qrvn::app
