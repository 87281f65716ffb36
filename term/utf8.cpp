/*
 * Encodes one code point as UTF-8, choosing one to four bytes by its magnitude.
 */
#include "term/utf8.h"

namespace qrvn::term {

// Each branch puts the high bits in the lead after its marker and six bits in each 0x80
// continuation byte: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9; 0x20AC gives E2 82 AC.
std::string EncodeUtf8(char32_t character) {
    std::string encoded;
    if (character < 0x80) {
        encoded.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        encoded.push_back(static_cast<char>(0xC0 | (character >> 6)));
        encoded.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        encoded.push_back(static_cast<char>(0xE0 | (character >> 12)));
        encoded.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        encoded.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        encoded.push_back(static_cast<char>(0xF0 | (character >> 18)));
        encoded.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
        encoded.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        encoded.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
    return encoded;
}

}  // namespace qrvn::term
