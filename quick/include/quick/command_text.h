#pragma once
// The quick-search command's request: its command text and the city and state in it.

#include <optional>
#include <string>
#include <vector>

namespace qrvn::quick {

// Capitals of a text: a-z, and the UTF-8 small letters U+00E0..U+00FE (all but U+00F7,
// the division sign) of Latin-1 as their capitals U+00C0..U+00DE. Every other byte is
// kept as it is.
std::string ToCapitals(std::string text);

// The text without its blanks at both ends (only the blank character counts).
std::string TrimBlanks(const std::string& text);

// The command text: the program's arguments joined by single blanks, in capitals,
// trimmed of blanks at both ends.
std::string CommandText(const std::vector<std::string>& arguments);

struct SearchText {
    std::string city;   // may be empty
    std::string state;  // may be empty or longer than two characters
};

// Splits the command text at its first comma: the city before it, the state after it,
// each in capitals and trimmed of blanks. No comma: no search text.
std::optional<SearchText> ParseSearchText(const std::string& commandText);

}  // namespace qrvn::quick
