#include "app/quick_search_text.h"

#include "search_text/letters.h"
#include "term/text_edge.h"

namespace qrvn::app {

using search_text::TrimBlanks;
using term::Capitals;

search_text::CityAndState ReadQuickSearch(const std::string& typed) {
    const std::size_t comma = typed.find(',');
    if (comma == std::string::npos) return {"", typed};
    return {TrimBlanks(Capitals(typed.substr(0, comma))), TrimBlanks(Capitals(typed.substr(comma + 1)))};
}

}  // namespace qrvn::app
