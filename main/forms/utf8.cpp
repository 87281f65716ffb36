/*
 * Converts between UTF-8 bytes and Unicode code points. DecodeUtf8 walks the byte string, gets
 * each sequence's length from its lead byte, and folds the continuation bytes into one code point.
 * A byte that cannot start a sequence, a sequence cut off by the end of the text, or a bad
 * continuation byte gives one U+FFFD, and decoding moves on by a single byte. EncodeUtf8 picks a
 * one- to four-byte form from the code point's range.
 */
#include "forms/utf8.h"

namespace qrvn::forms {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

std::u32string DecodeUtf8(const std::string& text) {
    std::u32string decoded;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = SequenceLength(lead);
        if (length == 0 || at + length > text.size()) {
            decoded.push_back(Replacement);
            ++at;
            continue;
        }
        // The mask 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. For C3 A9: C3 & 1F = 3, then (3 << 6) | (A9 & 3F) = 0xE9.
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            valid = valid && (next & 0xC0) == 0x80;
            character = (character << 6) | (next & 0x3F);
        }
        decoded.push_back(valid ? character : Replacement);
        // On a bad continuation the decoder moves on by only one byte, so that byte is read again
        // as a lead. C3 41 becomes U+FFFD followed by 'A'.
        at += valid ? length : 1;
    }
    return decoded;
}

// For example, 0xE9 is below 0x800, so it becomes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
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

}  // namespace qrvn::forms
