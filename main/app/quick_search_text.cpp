/*
 * Splits the text typed into Quick Search at its first comma: the part after it becomes the first
 * member and the part before it the second, each trimmed of spaces and put in capitals, so "
 * Dallas , tx" gives "TX" and "DALLAS".
 */
#include "app/quick_search_text.h"

#include <algorithm>
#include <cctype>

namespace qrvn::app {

namespace {

// Trims only spaces, not tabs; text that is all spaces, or empty, gives "".
std::string TrimmedCapitals(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

StateAndCity ReadQuickSearch(const std::string& typed) {
    const std::size_t comma = typed.find(',');
    // Without a comma, the whole text is the first member, untrimmed and in its own case, and the
    // second member is empty.
    if (comma == std::string::npos) return {typed, ""};
    return {TrimmedCapitals(typed.substr(comma + 1)), TrimmedCapitals(typed.substr(0, comma))};
}

}  // namespace qrvn::app
