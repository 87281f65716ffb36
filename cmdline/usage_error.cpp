#include "cmdline/usage_error.h"

#include <optional>

#include "term/text_edge.h"

namespace qrvn::cmdline {

namespace {

// The escape ShowableText gives a control character: \x and two capital hex digits.
std::string Escaped(unsigned char code) {
    constexpr char HexDigits[] = "0123456789ABCDEF";
    return std::string{'\\', 'x', HexDigits[code >> 4], HexDigits[code & 0x0F]};
}

}  // namespace

std::string ShownArgument(const std::string& argument) {
    const term::Charset charset = term::LocaleCharset();
    if (const std::optional<std::string> stored = term::StoredText(argument, charset)) {
        return term::ShowableText(*stored, charset);
    }
    // Beyond Latin-1, or no valid text in the locale's character set: plain ASCII shows
    // as ShowableText shows it, every other byte as an escape.
    std::string shown;
    for (const char c : argument) {
        const auto code = static_cast<unsigned char>(c);
        shown += code < 0x80 ? term::ShowableText(std::string_view(&c, 1), charset) : Escaped(code);
    }
    return shown;
}

}  // namespace qrvn::cmdline
