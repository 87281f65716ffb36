/*
 * Tests TrimBlanks and PlainLetters, the letter handling on single-byte Latin-1 text.
 */
#include "search_text/letters.h"

#include <gtest/gtest.h>

namespace qrvn::search_text {
namespace {

struct Case {
    std::string text;
    std::string expected;
};

TEST(TrimBlanks, RemovesOnlyBlanksAtBothEnds) {
    // Only the space character is trimmed: tabs stay, blanks inside stay, and an all-blank text
    // becomes empty.
    const Case cases[] = {
        {"  ATHENS  ", "ATHENS"}, {"SAINT  JOSEPH", "SAINT  JOSEPH"}, {"   ", ""}, {"", ""}, {"\tA\t", "\tA\t"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.text), c.expected) << '[' << c.text << ']';
}

TEST(PlainLetters, SpellsAccentedLettersPlain) {
    // Case is kept, and some letters become two letters, so the result can be longer than the
    // input: six bytes give "AETHSSaethy". Signs pass unchanged.
    const Case cases[] = {
        {"ESPA\xD1OLA", "ESPANOLA"},
        {"espa\xF1ola", "espanola"},
        {"\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF", "AAAAAACEEEEIIII"},
        {"\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD8\xD9\xDA\xDB\xDC\xDD", "DNOOOOOOUUUUY"},
        {"\xC6\xDE\xDF\xE6\xFE\xFF", "AETHSSaethy"},
        {"\xD7\xF7 1-2 \xA9", "\xD7\xF7 1-2 \xA9"},  // signs are no letters
        {"ATHENS", "ATHENS"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlainLetters(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace qrvn::search_text
