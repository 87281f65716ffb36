#include "qrvs/command_text.h"

#include <gtest/gtest.h>

namespace qrvn::quick {
namespace {

TEST(CommandText, JoinsArgumentsInCapitalsTrimmed) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    const Case cases[] = {
        {{"saint", "joseph,", "mi"}, "SAINT JOSEPH, MI"},
        {{"  Athens ,", "  MI  "}, "ATHENS ,   MI"},
        {{"Athens", ",", "MI"}, "ATHENS , MI"},
        {{"", "athens,mi", ""}, "ATHENS,MI"},
        {{"a", "", "b"}, "A  B"},
        {{}, ""},
        {{"   "}, ""},
        // The arguments come as the database holds text (Latin-1): its small letters take
        // their capitals; the division sign, sharp s and y with diaeresis stay as they are.
        {{"qu\xE9" "bec,", "qc"}, "QU\xC9" "BEC, QC"},
        {{"\xE0\xFE\xF7\xDF\xFF"}, "\xC0\xDE\xF7\xDF\xFF"},
        {{"\xC0\xC9"}, "\xC0\xC9"},
        {{"\t a,b\t"}, "\t A,B\t"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandText(c.arguments), c.expected) << "first argument: " << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

TEST(StoredArguments, TakesTypedArgumentsAsLatin1OrRefusesThem) {
    using Arguments = std::vector<std::string>;
    EXPECT_EQ(StoredArguments({"qu\xc3\xa9" "bec,", "QC"}, term::Charset::Utf8), (Arguments{"qu\xE9" "bec,", "QC"}));
    EXPECT_EQ(StoredArguments({"Athens,", "\xc5\xa1"}, term::Charset::Utf8), std::nullopt);  // s with caron
    EXPECT_EQ(StoredArguments({"a\xE9"}, term::Charset::Utf8), std::nullopt);                // not UTF-8
    EXPECT_EQ(StoredArguments({"a\xE9"}, term::Charset::SingleByte), Arguments{"a\xE9"});
    EXPECT_EQ(StoredArguments({}, term::Charset::Utf8), Arguments{});
}

}  // namespace
}  // namespace qrvn::quick
