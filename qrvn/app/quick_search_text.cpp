/*
 * Turns Quick Search input into a city and a state, using the comma split when it finds a comma.
 */
#include "app/quick_search_text.h"

namespace qrvn::app {

search_text::CityAndState ReadQuickSearch(const std::string& typed) {
    return search_text::SplitAtFirstComma(typed).value_or(search_text::CityAndState{"", typed});
}

}  // namespace qrvn::app
