/*
 * Converts text between its stored single-byte form and what the terminal is shown, choosing UTF-8
 * or single-byte handling from the locale variables. Stored text holds one byte per character.
 * When the locale names UTF-8, StoredText folds typed two-byte sequences with lead C2 or C3 into
 * one byte, and ShowableText re-encodes stored bytes from 0x80 up as UTF-8. ShowableTyped and
 * IsText walk typed UTF-8 with DecodeUtf8At. Bytes that IsControlCharacter picks are shown as \xNN
 * escapes by both Showable functions.
 */
#include "term/text_edge.h"

#include <cstdlib>

#include "term/utf8.h"

namespace qrvn::term {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr unsigned char FirstLatin1Lead = 0xC2;  // UTF-8 lead byte of U+0080..U+00BF
constexpr unsigned char LastLatin1Lead = 0xC3;   // of U+00C0..U+00FF
constexpr unsigned char FirstLatin1Small = 0xE0;  // a with grave
constexpr unsigned char LastLatin1Small = 0xFE;   // thorn
constexpr unsigned char DivisionSign = 0xF7;
constexpr unsigned char SmallToCapital = 0x20;    // in ASCII and in Latin-1 alike

// Takes the codeset after the first dot, up to any '@', drops hyphens and uppercases ASCII
// letters, so "en_US.utf-8@euro" and "C.UTF-8" both give "UTF8"; a name with no dot, such as "C",
// is never UTF-8.
bool NamesUtf8(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    std::string codeset;
    for (const char c : locale.substr(dot + 1)) {
        if (c == '@') break;
        if (c != '-') codeset += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return codeset == "UTF8";
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Two uppercase hex digits of the low byte, so 0x1B is appended as the four characters \x1B.
void AppendEscape(std::string& shown, unsigned code) {
    shown += "\\x";
    shown += HexDigits[(code >> 4) & 0x0F];
    shown += HexDigits[code & 0x0F];
}

// The code point of the UTF-8 sequence at text[at] and its length in bytes; a length of
// 0 when the bytes there are no valid sequence (a stray byte, a cut, an overlong form, a
// surrogate or beyond U+10FFFF).
struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

// Precondition: at < text.size(). Leads 80..C1 and F5 up are refused outright, as is a sequence
// cut off by the end of text.
Decoded DecodeUtf8At(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000;
    } else {
        return {};
    }
    if (at + length > text.size()) return {};
    // Keeps the lead's payload bits: 0x7F >> 2 = 0x1F, >> 3 = 0x0F, >> 4 = 0x07.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(next)) return {};
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms fall below least: E0 80 80 decodes to 0, under 0x800, and is refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, length};
}

}  // namespace

// The first of LC_ALL, LC_CTYPE and LANG that is set and non-empty decides; an empty value is
// skipped, and with none set the charset is single-byte.
Charset LocaleCharset() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return NamesUtf8(value) ? Charset::Utf8 : Charset::SingleByte;
    }
    return Charset::SingleByte;
}

bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        if (IsControlCharacter(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

std::string ShowableText(std::string_view stored, Charset charset) {
    std::string shown;
    shown.reserve(stored.size());
    for (const char c : stored) {
        const auto code = static_cast<unsigned char>(c);
        if (IsControlCharacter(code)) {
            AppendEscape(shown, code);
        } else if (code >= 0x80 && charset == Charset::Utf8) {
            shown += EncodeUtf8(code);
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string ShowableTyped(std::string_view typed, Charset charset) {
    // Typed single-byte text is already in stored form, so the stored path serves it.
    if (charset == Charset::SingleByte) return ShowableText(typed, charset);
    std::string shown;
    shown.reserve(typed.size());
    for (std::size_t at = 0; at < typed.size();) {
        const Decoded character = DecodeUtf8At(typed, at);
        // A byte that starts no valid sequence is escaped alone and the walk moves one byte on, so
        // a lone FF becomes \xFF and the next byte is tried afresh.
        if (character.length == 0) {
            AppendEscape(shown, static_cast<unsigned char>(typed[at]));
            ++at;
            continue;
        }
        // A control below 0x100 is escaped by its code point, so two typed bytes C2 xx become one
        // \xNN escape, not two.
        if (character.code < 0x100 && IsControlCharacter(static_cast<unsigned char>(character.code))) {
            AppendEscape(shown, static_cast<unsigned>(character.code));
        } else {
            shown.append(typed.substr(at, character.length));
        }
        at += character.length;
    }
    return shown;
}

// Single-byte text accepts every byte; UTF-8 text must decode whole, with no invalid or cut
// sequence.
bool IsText(std::string_view typed, Charset charset) {
    if (charset == Charset::SingleByte) return true;
    for (std::size_t at = 0; at < typed.size();) {
        const std::size_t length = DecodeUtf8At(typed, at).length;
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// Yields nullopt when typed UTF-8 holds a character beyond U+00FF or a broken sequence, since
// stored text has one byte per character.
std::optional<std::string> StoredText(std::string_view typed, Charset charset) {
    if (charset == Charset::SingleByte) return std::string(typed);
    std::string stored;
    stored.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto lead = static_cast<unsigned char>(typed[i]);
        if (lead < 0x80) {
            stored += static_cast<char>(lead);
            continue;
        }
        if (lead < FirstLatin1Lead || lead > LastLatin1Lead || i + 1 == typed.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(typed[++i]);
        if (!IsContinuation(next)) return std::nullopt;
        // The lead's low two bits become the top two bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        stored += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
    }
    return stored;
}

// Uppercases ASCII a-z and bytes E0..FE by subtracting 0x20, skipping F7, which is no letter; 0xE9
// becomes 0xC9, and other bytes stay as they are.
std::string Capitals(std::string stored) {
    for (char& c : stored) {
        const auto code = static_cast<unsigned char>(c);
        if ((code >= 'a' && code <= 'z') || (code >= FirstLatin1Small && code <= LastLatin1Small && code != DivisionSign))
            c = static_cast<char>(code - SmallToCapital);
    }
    return stored;
}

}  // namespace qrvn::term
