#include "search_text/letters.h"

namespace qrvn::search_text {

namespace {

constexpr unsigned char FirstSmallLatin1 = 0xE0;
constexpr unsigned char LastSmallLatin1 = 0xFE;
constexpr unsigned char DivisionSign = 0xF7;
constexpr unsigned char SmallToCapital = 0x20;

// The plain spelling of each Latin-1 capital from 0xC0 to 0xDF (0xD7, the
// multiplication sign, stays as it is: it is no letter).
constexpr const char* PlainCapitals[32] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "\xD7", "O", "U", "U", "U", "U", "Y", "TH", "SS",
};

bool IsSmallLatin1(unsigned char byte) {
    return byte >= FirstSmallLatin1 && byte <= LastSmallLatin1 && byte != DivisionSign;
}

std::string SmallOf(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string PlainLetters(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xC0 && byte <= 0xDF) {
            plain += PlainCapitals[byte - 0xC0];
        } else if (byte == 0xFF) {
            plain += 'y';  // y with diaeresis, whose capital Latin-1 lacks
        } else if (IsSmallLatin1(byte)) {
            plain += SmallOf(PlainCapitals[byte - SmallToCapital - 0xC0]);
        } else {
            plain += c;
        }
    }
    return plain;
}

}  // namespace qrvn::search_text
