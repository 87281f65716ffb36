// Breaking dialog messages into lines.

#include <gtest/gtest.h>

#include "forms/text_wrap.h"

namespace qrvn::forms {
namespace {

// Each case gives a text and a width, then the lines WrapText must return. Line breaks of any kind
// split first, then lines wider than the width break at blanks.
TEST(WrapText, BreaksAtLineBreaksThenBetweenWords) {
    using Lines = std::vector<std::string>;
    // At width 11, "alpha beta " would fit, but "gamma" goes on a new line and the blank is
    // dropped. A word with no blank, as in "abcdefghijkl" at width 5, is cut every 5 bytes. A
    // trailing break yields one empty line.
    const std::vector<std::tuple<std::string, int, Lines>> cases = {
        {"one\r\ntwo", 20, {"one", "two"}},
        {"one\r\n", 20, {"one", ""}},
        {"one\ntwo\rthree", 20, {"one", "two", "three"}},
        {"       The Quorvane v1.0", 60, {"       The Quorvane v1.0"}},
        {"alpha beta gamma", 10, {"alpha beta", "gamma"}},
        {"alpha beta gamma", 11, {"alpha beta", "gamma"}},
        {"alpha  beta", 6, {"alpha", "beta"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"    abcdefghij", 6, {"    ab", "cdefgh", "ij"}},  // no break inside the leading blanks
        {"\xF1\xF1\xF1 \xF1\xF1\xF1", 4, {"\xF1\xF1\xF1", "\xF1\xF1\xF1"}},  // Latin-1: a byte a cell
        {"", 10, {""}},
    };
    // Printing the text and width names the failing case.
    for (const auto& [text, width, lines] : cases) EXPECT_EQ(WrapText(text, width), lines) << text << " / " << width;
}

}  // namespace
}  // namespace qrvn::forms
