#pragma once
// Whether a row's field is what a search text asks for, in the store's text order
// (letter case and trailing blanks make no difference; TextCompare of store.h).
// Nothing here fails.

#include <string_view>

namespace qrvn::search_text {

enum class Match {
    BeginsWith,  // the field begins with the text (an empty text begins every field)
    Equals,      // the field is the text
};

// Whether field (as read, with its blank fill) matches text. A text longer than the
// field never matches: the City column holds 25 characters, so a city of 26 never
// begins one, and a state of three ("MIX") never is one, even though the store's seek,
// which cuts a key to its column, lands on MI.
bool FieldMatches(std::string_view field, std::string_view text, Match match);

}  // namespace qrvn::search_text
