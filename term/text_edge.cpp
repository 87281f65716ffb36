#include "term/text_edge.h"

#include <cstdlib>

namespace qrvn::term {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr unsigned char FirstLatin1Lead = 0xC2;  // UTF-8 lead byte of U+0080..U+00BF
constexpr unsigned char LastLatin1Lead = 0xC3;   // of U+00C0..U+00FF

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

}  // namespace

Charset LocaleCharset() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return NamesUtf8(value) ? Charset::Utf8 : Charset::SingleByte;
    }
    return Charset::SingleByte;
}

bool IsControlCharacter(unsigned char code) { return code < 32 || (code >= 127 && code < 160); }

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
            shown += "\\x";
            shown += HexDigits[code >> 4];
            shown += HexDigits[code & 0x0F];
        } else if (code >= 0x80 && charset == Charset::Utf8) {
            shown += static_cast<char>(0xC0 | (code >> 6));
            shown += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            shown += c;
        }
    }
    return shown;
}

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
        stored += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
    }
    return stored;
}

}  // namespace qrvn::term
