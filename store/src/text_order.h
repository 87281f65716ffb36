#pragma once
// The store's text order on raw bytes (see TextCompare in store.h): trailing blanks
// dropped, only the first 255 characters taking part, characters compared by rank,
// a text before every longer text that begins with it.

#include <cstddef>
#include <string_view>

namespace qrvn {

// Texts longer than this compare as if cut to it.
inline constexpr std::size_t TextOrderLength = 255;

// Negative, zero or positive as a sorts before, equal to or after b.
int CompareInTextOrder(std::string_view a, std::string_view b);

// text without its trailing blanks (leading blanks stay).
std::string_view WithoutTrailingBlanks(std::string_view text);

// Letters A-Z compared without regard to case; every other byte as it is. For names
// of tables, columns and indexes.
bool SameName(std::string_view a, std::string_view b);

}  // namespace qrvn
