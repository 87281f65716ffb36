/*
 * Tests the first steps applied to QRVS's command line. CommandText joins the arguments into one
 * search text in capitals. ToCapitals handles a broken UTF-8 sequence. ParseSearchText splits the
 * joined text at its first comma into city and state.
 */
#include "quick/command_text.h"

#include <gtest/gtest.h>

namespace qrvn::quick {
namespace {

TEST(CommandText, JoinsArgumentsInCapitalsTrimmed) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    // Every argument adds one blank before it, even an empty one, so {"a", "", "b"} gives "A  B".
    // Only blanks at the two ends are trimmed. "  Athens ," and "  MI  " join as "  Athens ,   MI
    // " and come out as "ATHENS ,   MI". Tabs are kept.
    const Case cases[] = {
        {{"saint", "joseph,", "mi"}, "SAINT JOSEPH, MI"},
        {{"  Athens ,", "  MI  "}, "ATHENS ,   MI"},
        {{"Athens", ",", "MI"}, "ATHENS , MI"},
        {{"", "athens,mi", ""}, "ATHENS,MI"},
        {{"a", "", "b"}, "A  B"},
        {{}, ""},
        {{"   "}, ""},
        // Latin-1 small letters in UTF-8 take their capitals; the division sign, sharp s,
        // y with diaeresis and letters outside Latin-1 stay as they are.
        {{"québec,", "qc"}, "QUÉBEC, QC"},
        {{"àþ÷ßÿ"}, "ÀÞ÷ßÿ"},
        {{"ÀÉ"}, "ÀÉ"},
        {{"ščř"}, "ščř"},
        {{"\t a,b\t"}, "\t A,B\t"},
    };
    for (const Case& c : cases) {
        // Only the first argument is shown on failure, and the empty case is guarded before
        // indexing.
        EXPECT_EQ(CommandText(c.arguments), c.expected) << "first argument: " << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

TEST(ToCapitals, KeepsAStrayLeadByte) {
    // A lead byte with no continuation byte is passed through unchanged, both at the end and
    // before an ASCII letter. The letters around it are still capitalised.
    EXPECT_EQ(ToCapitals("ab\xC3"), "AB\xC3");
    EXPECT_EQ(ToCapitals("\xC3" "a"), "\xC3" "A");
}

TEST(ParseSearchText, SplitsAtTheFirstCommaIntoCityAndState) {
    struct Case {
        std::string commandText;
        std::string city;
        std::string state;
    };
    // Blanks on both sides of the comma are trimmed. Lower-case text is capitalised here as well.
    // Later commas stay in the state. An empty side gives an empty string, not a missing result.
    const Case cases[] = {
        {"SAINT JOSEPH, MI", "SAINT JOSEPH", "MI"},
        {"ATHENS,MI", "ATHENS", "MI"},
        {"ATHENS ,   MI", "ATHENS", "MI"},
        {"athens, mi", "ATHENS", "MI"},
        {"ATHENS, MI, X", "ATHENS", "MI, X"},
        {", MI", "", "MI"},
        {"ATHENS,", "ATHENS", ""},
        {",", "", ""},
        {"ATHENS, MIX", "ATHENS", "MIX"},
    };
    for (const Case& c : cases) {
        const std::optional<SearchText> search = ParseSearchText(c.commandText);
        ASSERT_TRUE(search.has_value()) << c.commandText;
        EXPECT_EQ(search->city, c.city) << c.commandText;
        EXPECT_EQ(search->state, c.state) << c.commandText;
    }
}

TEST(ParseSearchText, GivesNothingWithoutAComma) {
    // Only a comma splits the text: a blank or a semicolon between the words gives no result.
    for (const std::string commandText : {"", "ATHENS MI", "ATHENS; MI"}) {
        EXPECT_FALSE(ParseSearchText(commandText).has_value()) << commandText;
    }
}

}  // namespace
}  // namespace qrvn::quick
