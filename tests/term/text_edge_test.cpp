/*
 * Checks the terminal text conversions with table-driven gtest suites: escaping stored bytes for
 * display, decoding typed UTF-8 into single stored bytes or refusing it, and escaping typed text.
 * Further tests cover upper-casing, which byte codes count as control characters, and how the
 * locale's charset is found. LocaleCharset reads the process environment, so its test sets or
 * unsets three variables before each check.
 */
#include "term/text_edge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace qrvn::term {
namespace {

// One display case; name becomes the test's suffix through the lambda given at instantiation.
struct ShownCase {
    const char* name;
    std::string stored;
    Charset charset;
    std::string shown;
};

class Shown : public testing::TestWithParam<ShownCase> {};

TEST_P(Shown, EscapesControlCharactersAndEncodesLatin1) {
    EXPECT_EQ(ShowableText(GetParam().stored, GetParam().charset), GetParam().shown);
}

// The C1 case shows bytes 128 to 159 escaped even on a single-byte locale, while the last case
// keeps Latin-1 bytes from 160 up raw; escapes use two upper-case hex digits.
INSTANTIATE_TEST_SUITE_P(
    TextEdge, Shown,
    testing::Values(ShownCase{"PlainTextPassesUnchanged", "SAINT JOSEPH", Charset::Utf8, "SAINT JOSEPH"},
                    ShownCase{"EscapeAndBellAreEscaped", "A\x1b]0;X\x07", Charset::Utf8, "A\\x1B]0;X\\x07"},
                    ShownCase{"NulAndDeleteAreEscaped", std::string("\0\x7f", 2), Charset::SingleByte, "\\x00\\x7F"},
                    ShownCase{"C1ControlsAreEscapedInEitherCharset", "\x9b" "2J\x85", Charset::SingleByte,
                              "\\x9B2J\\x85"},
                    ShownCase{"Latin1BecomesUtf8", "ESPA\xd1OLA \xa0\xff", Charset::Utf8,
                              "ESPA\xc3\x91OLA \xc2\xa0\xc3\xbf"},
                    ShownCase{"Latin1StaysOnASingleByteLocale", "ESPA\xd1OLA", Charset::SingleByte, "ESPA\xd1OLA"}),
    [](const testing::TestParamInfo<ShownCase>& tested) { return std::string(tested.param.name); });

// A stored value of nullopt means StoredText must refuse the typed text.
struct StoredCase {
    const char* name;
    std::string typed;
    std::optional<std::string> stored;
};

class Stored : public testing::TestWithParam<StoredCase> {};

TEST_P(Stored, DecodesUtf8ToLatin1OrRefuses) { EXPECT_EQ(StoredText(GetParam().typed, Charset::Utf8), GetParam().stored); }

// By UTF-8 rules C3 B1 is (3 << 6) | 0x31 = 0xF1, one stored byte; C1 81 would give 0x41 only
// through an over-long form and is refused, and C4 80 is 0x100, past one byte; C2 9B still decodes
// to 0x9B.
INSTANTIATE_TEST_SUITE_P(
    TextEdge, Stored,
    testing::Values(StoredCase{"Ascii", "Athens", "Athens"},
                    StoredCase{"AccentedLetter", "Espa\xc3\xb1ola", "Espa\xf1ola"},
                    StoredCase{"NoBreakSpaceAndYDiaeresis", "\xc2\xa0\xc3\xbf", "\xa0\xff"},
                    StoredCase{"C1ControlDecodesForTheCallerToRefuse", "\xc2\x9b", "\x9b"},
                    StoredCase{"BeyondLatin1", "\xe2\x82\xac", std::nullopt},
                    StoredCase{"TwoByteBeyondLatin1", "\xc4\x80", std::nullopt},
                    StoredCase{"LoneContinuationByte", "a\x80", std::nullopt},
                    StoredCase{"CutSequence", "a\xc3", std::nullopt},
                    StoredCase{"OverlongEncoding", "\xc1\x81", std::nullopt}),
    [](const testing::TestParamInfo<StoredCase>& tested) { return std::string(tested.param.name); });

struct TypedCase {
    const char* name;
    std::string typed;
    std::string shown;
};

class Typed : public testing::TestWithParam<TypedCase> {};

TEST_P(Typed, KeepsUtf8CharactersAndEscapesControlsAndStrayBytes) {
    EXPECT_EQ(ShowableTyped(GetParam().typed, Charset::Utf8), GetParam().shown);
}

// Whole UTF-8 sequences are kept as typed, but C2 9B is escaped as its code point \x9B; stray,
// cut, over-long and surrogate sequences are escaped byte by byte.
INSTANTIATE_TEST_SUITE_P(
    TextEdge, Typed,
    testing::Values(TypedCase{"FileNameInUtf8", "/home/jos\xc3\xa9/\xe2\x82\xac/QRVN.DBZ", "/home/jos\xc3\xa9/\xe2\x82\xac/QRVN.DBZ"},
                    TypedCase{"EscapeAndBell", "/tmp/\x1b]0;x\x07", "/tmp/\\x1B]0;x\\x07"},
                    TypedCase{"C1ControlByItsCodePoint", "a\xc2\x9b" "2J", "a\\x9B2J"},
                    TypedCase{"StrayAndCutBytes", "a\x9b\xc3", "a\\x9B\\xC3"},
                    TypedCase{"OverlongSlash", "\xc0\xaf", "\\xC0\\xAF"},
                    TypedCase{"Surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"}),
    [](const testing::TestParamInfo<TypedCase>& tested) { return std::string(tested.param.name); });

// With no decoding on a single-byte locale, the Latin-1 byte stays raw and only the escape byte is
// written as \x1B.
TEST(TextEdge, TypedTextOnASingleByteLocaleIsShownAsStored) {
    EXPECT_EQ(ShowableTyped("jos\xe9\x1b", Charset::SingleByte), "jos\xe9\\x1B");
}

TEST(TextEdge, CapitalsOfAsciiAndLatin1SmallLetters) {
    EXPECT_EQ(Capitals("saint joseph, mi"), "SAINT JOSEPH, MI");
    // Latin-1 small letters move down by 0x20 in the expected text, e.g. F1 to D1, E0 to C0 and FE
    // to DE.
    EXPECT_EQ(Capitals("ca\xf1on \xe0\xfe"), "CA\xd1ON \xc0\xde");
    // The division sign, sharp s, y with diaeresis and the micro sign have no capital in
    // Latin-1; capitals, digits, signs and control characters stay as they are.
    EXPECT_EQ(Capitals("\xf7\xdf\xff\xb5\xc3{}09\x1b"), "\xf7\xdf\xff\xb5\xc3{}09\x1b");
}

// A single-byte locale stores typed bytes unchecked, even C3, which would begin a cut UTF-8
// sequence.
TEST(TextEdge, SingleByteLocaleTakesTypedBytesAsTheyAre) {
    EXPECT_EQ(StoredText("Espa\xf1ola\xc3", Charset::SingleByte), "Espa\xf1ola\xc3");
}

TEST(TextEdge, ControlCharactersAreTheC0AndC1RangesAndDelete) {
    for (int code = 0; code < 256; ++code) {
        // The control set is codes 0 to 31 and 127 to 159, 65 codes of the 256.
        const bool control = code < 32 || (code >= 127 && code < 160);
        EXPECT_EQ(IsControlCharacter(static_cast<unsigned char>(code)), control) << code;
    }
    // The explicit length 3 keeps the trailing NUL, which a plain C string would end before.
    EXPECT_TRUE(HasControlCharacter(std::string("ok\0", 3)));
    EXPECT_FALSE(HasControlCharacter("Espa\xf1ola"));
}

TEST(TextEdge, LocaleCharsetFollowsTheFirstLocaleVariableSet) {
    struct Case {
        const char* all;
        const char* ctype;
        const char* lang;
        Charset expected;
    };
    // The first non-empty variable of LC_ALL, LC_CTYPE and LANG decides, so an empty LC_ALL is
    // passed over; "UTF-8" and "utf8" both count, a modifier may follow, and none set gives
    // SingleByte.
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", Charset::Utf8},
        {nullptr, nullptr, "C.utf8", Charset::Utf8},
        {nullptr, "de_DE.ISO-8859-1", "en_US.UTF-8", Charset::SingleByte},
        {"C", "en_US.UTF-8", nullptr, Charset::SingleByte},
        {"", "sr_RS.UTF-8@latin", nullptr, Charset::Utf8},
        {nullptr, nullptr, nullptr, Charset::SingleByte},
    };
    for (const Case& c : cases) {
        // Every variable is set or unset for each case, so no value lingers from the previous
        // case.
        for (const auto& [name, value] : {std::pair{"LC_ALL", c.all}, {"LC_CTYPE", c.ctype}, {"LANG", c.lang}}) {
            if (value == nullptr) {
                unsetenv(name);
            } else {
                setenv(name, value, 1);
            }
        }
        EXPECT_EQ(LocaleCharset(), c.expected) << (c.lang ? c.lang : "") << (c.ctype ? c.ctype : "");
    }
}

}  // namespace
}  // namespace qrvn::term
