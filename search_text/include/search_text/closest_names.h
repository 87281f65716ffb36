#pragma once
// The names nearest in spelling to a name typed, for "did you mean" answers. Nothing
// here fails.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qrvn::search_text {

// The number of letters to put in, take out or change to make a into b (Levenshtein).
std::size_t SpellingDistance(std::string_view a, std::string_view b);

// Of names, the at most `most` nearest to typed by SpellingDistance, nearest first (in
// the order of names among equals), each once; only those within a third of typed's
// length (at least 2) count, so that a name with nothing near gets none. Names are
// compared as given: the caller puts both in one form (CityKey, city_forms.h).
std::vector<std::string> ClosestNames(std::string_view typed, const std::vector<std::string>& names, std::size_t most);

}  // namespace qrvn::search_text
