/*
 * Checks ParseOptions on a fixed option table. It covers long options among words, unique
 * prefixes, values taken as given, and "--" ending the options. It also checks the UsageError code
 * and message for each wrong command line, including a word refused under Words::Refused.
 */
#include "cmdline/options.h"

#include <gtest/gtest.h>

#include "cmdline/usage_error.h"

namespace qrvn::cmdline {
namespace {

// The second field marks an option that takes a value, as exact is tested to refuse one; zip and
// zone share the prefix "z", which makes "--z" ambiguous.
constexpr OptionSpec Options[] = {{"zip", true}, {"zone", true}, {"exact", false}, {"format", true}};

// "--form" and "--ex" are taken as unique prefixes and looked up under their full names, and the
// words keep their order around the options.
TEST(ParseOptions, ReadsLongOptionsAmongWords) {
    const ParsedOptions parsed =
        ParseOptions(Options, {"Saint", "--zip", "49085", "Joseph,", "--form=csv", "--ex", "MI"}, Words::Taken);
    EXPECT_EQ(parsed.Value("zip"), "49085");
    EXPECT_EQ(parsed.Value("format"), "csv");
    EXPECT_TRUE(parsed.Has("exact"));
    EXPECT_FALSE(parsed.Has("zone"));
    EXPECT_EQ(parsed.Value("zone"), std::nullopt);
    EXPECT_TRUE(parsed.Any());
    EXPECT_EQ(parsed.WordArguments(), (std::vector<std::string>{"Saint", "Joseph,", "MI"}));
}

TEST(ParseOptions, TakesValuesAsGiven) {
    struct Case {
        std::vector<std::string> arguments;
        std::string zip;
        std::vector<std::string> words;
    };
    // A value may be empty, hold '=' or begin with '-'; "--" right after --zip is its value, not
    // the end of the options.
    const Case cases[] = {
        {{"--zip="}, "", {}},
        {{"--zip=a=b"}, "a=b", {}},
        {{"--zip", "-1"}, "-1", {}},      // the next argument, whatever it begins with
        {{"--zip", "--", "x"}, "--", {"x"}},
        {{"--", "--zip", "1"}, "", {"--zip", "1"}},  // after "--" every argument is a word
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = ParseOptions(Options, c.arguments, Words::Taken);
        EXPECT_EQ(parsed.Value("zip").value_or(""), c.zip) << c.arguments[0];
        EXPECT_EQ(parsed.WordArguments(), c.words) << c.arguments[0];
    }
    // Any is false when only words are given.
    EXPECT_FALSE(ParseOptions(Options, {"a", "b"}, Words::Taken).Any());
}

TEST(ParseOptions, RefusesWrongCommandLines) {
    struct Case {
        std::vector<std::string> arguments;
        UsageCode code;
        std::string message;
    };
    // A bare "-" and short options are unknown, and "--=1" has an empty name; "--zi" after
    // "--zip=1" is the same option twice, reported under its full name; control bytes in an
    // unknown name come back escaped.
    const Case cases[] = {
        {{"--colour"}, UsageCode::UnknownOption, "unknown option '--colour'"},
        {{"-z", "1"}, UsageCode::UnknownOption, "unknown option '-z'"},
        {{"-"}, UsageCode::UnknownOption, "unknown option '-'"},
        {{"--=1"}, UsageCode::UnknownOption, "unknown option '--'"},
        {{"--z=1"}, UsageCode::AmbiguousOption, "option '--z' is ambiguous"},
        {{"--zip"}, UsageCode::MissingValue, "option '--zip' needs a value"},
        {{"--exact=yes"}, UsageCode::UnexpectedValue, "option '--exact' takes no value"},
        {{"--zip=1", "--zi", "2"}, UsageCode::RepeatedOption, "option '--zip' is given twice"},
        {{"--\x1B]0;x\x07"}, UsageCode::UnknownOption, "unknown option '--\\x1B]0;x\\x07'"},
    };
    for (const Case& c : cases) {
        try {
            ParseOptions(Options, c.arguments, Words::Taken);
            ADD_FAILURE() << c.arguments[0] << " is taken";
        } catch (const UsageError& error) {
            EXPECT_TRUE(error.Is(c.code)) << c.arguments[0];
            EXPECT_EQ(std::string(error.what()), c.message) << c.arguments[0];
        }
    }
}

// Under Words::Refused the first word is an error even after a valid option.
TEST(ParseOptions, RefusesWordsWhereTheProgramTakesNone) {
    try {
        ParseOptions(Options, {"--exact", "help"}, Words::Refused);
        ADD_FAILURE() << "a word is taken";
    } catch (const UsageError& error) {
        EXPECT_TRUE(error.Is(UsageCode::UnexpectedWord));
        EXPECT_EQ(std::string(error.what()), "unexpected argument 'help'");
    }
}

}  // namespace
}  // namespace qrvn::cmdline
