/*
 * Tells whether a field matches search text under TextCompare: wholly for Match::Equals, otherwise
 * as the field's prefix.
 */
#include "search_text/row_match.h"

#include "store/store.h"

namespace qrvn::search_text {

bool FieldMatches(std::string_view field, std::string_view text, Match match) {
    if (match == Match::Equals) return TextCompare(field, text) == 0;
    return text.size() <= field.size() && TextCompare(field.substr(0, text.size()), text) == 0;
}

}  // namespace qrvn::search_text
