/*
 * Wraps text to a width: splits it at CR, LF or CRLF, then breaks each line at the last blank that
 * fits, or hard at the width when a word is too long.
 */
#include "forms/text_wrap.h"

namespace qrvn::forms {

namespace {

// Starts with one empty line, so empty text gives one empty line and a trailing line end adds an
// empty last line; "a\r\nb" gives "a" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' || text[at] == '\n') {
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
            lines.emplace_back();
        } else {
            lines.back().push_back(text[at]);
        }
    }
    return lines;
}

void WrapLine(std::string line, std::size_t width, std::vector<std::string>& wrapped) {
    while (line.size() > width) {
        const std::size_t limit = width;  // the first character that does not fit
        // The search includes the character at limit, so a blank just past the width still counts:
        // "abc def" at width 3 breaks at 3 and gives "abc".
        const std::size_t blank = line.find_last_of(' ', limit);
        const std::size_t wordStart = line.find_first_not_of(' ');
        // A blank at or before the first word's start would give a part of leading blanks only, so
        // then the break is hard at the width.
        const bool breakAtBlank = blank != std::string::npos && blank > wordStart;
        std::size_t end = breakAtBlank ? blank : limit;
        std::string part = line.substr(0, end);
        // Trailing blanks are cut from the part and leading blanks skipped in the rest; a rest of
        // only blanks ends the line with nothing more pushed.
        part.erase(part.find_last_not_of(' ') + 1);
        wrapped.push_back(part);
        const std::size_t rest = line.find_first_not_of(' ', end);
        line = rest == std::string::npos ? "" : line.substr(rest);
        if (line.empty()) return;
    }
    wrapped.push_back(line);
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, int width) {
    std::vector<std::string> wrapped;
    for (const std::string& line : SplitLines(text)) WrapLine(line, static_cast<std::size_t>(width), wrapped);
    return wrapped;
}

}  // namespace qrvn::forms
