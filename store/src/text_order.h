#pragma once
// The store's text order on raw bytes (see TextCompare in store.h): trailing blanks
// dropped, only the first 255 characters taking part, characters compared by rank,
// a text before every longer text that begins with it.

#include <cstddef>
#include <string_view>

namespace qrvn {

// Texts longer than this compare as if cut to it.
inline constexpr std::size_t TextOrderLength = 255;

// The Latin-1 letters beyond A-Z that have both forms: the capitals 0xC0-0xDE and the
// small letters 0xE0-0xFE, 0x20 apart, the multiplication sign (0xD7) and the division
// sign (0xF7) between them being no letters. The small letters 0xDF and 0xFF have no
// capital.
inline constexpr int kFirstCapitalLatin1Letter = 0xC0;
inline constexpr int kFirstSmallLatin1Letter = 0xE0;
inline constexpr int kLastSmallLatin1Letter = 0xFE;
inline constexpr int kDivisionSign = 0xF7;

// The code of the capital of a small Latin-1 letter of 0xE0-0xFE (but the division
// sign), code itself for any other code 0-255: the code that ranks with it.
constexpr int FoldedLatin1Code(int code) {
    const bool smallLetter = code >= kFirstSmallLatin1Letter && code <= kLastSmallLatin1Letter && code != kDivisionSign;
    return smallLetter ? code - (kFirstSmallLatin1Letter - kFirstCapitalLatin1Letter) : code;
}

// Negative, zero or positive as a sorts before, equal to or after b.
int CompareInTextOrder(std::string_view a, std::string_view b);

// text without its trailing blanks (leading blanks stay).
std::string_view WithoutTrailingBlanks(std::string_view text);

// Letters A-Z compared without regard to case; every other byte as it is. For names
// of tables, columns and indexes.
bool SameName(std::string_view a, std::string_view b);

}  // namespace qrvn
