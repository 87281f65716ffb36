/*
 * Turns the program's arguments into the quick-search command text and splits it into city and
 * state, both in capitals with outer blanks removed.
 */
#include "quick/command_text.h"

namespace qrvn::quick {

namespace {

// UTF-8 encodes U+00C0..U+00FF as this lead byte and a second byte 0x80..0xBF.
constexpr unsigned char Latin1LeadByte = 0xC3;
constexpr unsigned char FirstSmallLetter = 0xA0;  // second byte of U+00E0
constexpr unsigned char LastSmallLetter = 0xBE;   // second byte of U+00FE
constexpr unsigned char DivisionSign = 0xB7;      // second byte of U+00F7
constexpr unsigned char SmallToCapital = 0x20;

bool IsLatin1SmallLetter(unsigned char secondByte) {
    return secondByte >= FirstSmallLetter && secondByte <= LastSmallLetter && secondByte != DivisionSign;
}

}  // namespace

std::string ToCapitals(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 'a' && byte <= 'z') {
            text[i] = static_cast<char>(byte - ('a' - 'A'));
        } else if (byte == Latin1LeadByte && i + 1 < text.size()) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            // A small letter's second byte drops by 0x20 to its capital's: é, C3 A9, becomes É, C3
            // 89; the new byte, 0x80..0x9E, is visited next as its own byte but is neither a-z nor
            // C3, so it stays.
            if (IsLatin1SmallLetter(second)) text[i + 1] = static_cast<char>(second - SmallToCapital);
        }
    }
    return text;
}

std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // first was found, so a non-blank exists and find_last_not_of cannot give npos: "  AB " gives
    // first 2, last 3, so "AB".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string CommandText(const std::vector<std::string>& arguments) {
    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += arguments[i];
    }
    return TrimBlanks(ToCapitals(joined));
}

std::optional<SearchText> ParseSearchText(const std::string& commandText) {
    const std::size_t comma = commandText.find(',');
    if (comma == std::string::npos) return std::nullopt;
    // Capitalizing again leaves text already in capitals unchanged; later commas stay in the
    // state, so "A,B,C" gives city "A" and state "B,C".
    return SearchText{TrimBlanks(ToCapitals(commandText.substr(0, comma))),
                      TrimBlanks(ToCapitals(commandText.substr(comma + 1)))};
}

}  // namespace qrvn::quick
