// The text order of indexes, seeks and TextCompare.

#include <gtest/gtest.h>

#include <string>

#include "store/store.h"
#include "tests/store/store_helpers.h"

namespace qrvn {
namespace {

struct OrderCase {
    std::string a;
    std::string b;
    int expected;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << '"' << testing::Visible(c.a) << "\" vs \"" << testing::Visible(c.b) << '"';
}

class TextOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TextOrder, ComparesAndIsAntisymmetric) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(TextCompare(c.a, c.b), c.expected);
    EXPECT_EQ(TextCompare(c.b, c.a), -c.expected);
}

const std::string kLong255(255, 'q');

INSTANTIATE_TEST_SUITE_P(
    Cases, TextOrder,
    ::testing::Values(
        OrderCase{"Athens", "ATHENS   ", 0}, OrderCase{"ATH", "ATHENS", -1}, OrderCase{"athens", "ATHENS", 0},
        OrderCase{"", "", 0}, OrderCase{"", "    ", 0}, OrderCase{"", "!", -1}, OrderCase{"", "\x01", -1},
        OrderCase{"10001", "9", -1}, OrderCase{"9", "90", -1},
        // leading blanks stay and count
        OrderCase{" A", "A", -1},
        // ranks: 0-64 < 91-96 < 123-127 < letters < 128-255
        OrderCase{"@", "[", -1}, OrderCase{"`", "{", -1}, OrderCase{"\x7f", "A", -1}, OrderCase{"_", "a", -1},
        OrderCase{"~", "a", -1}, OrderCase{"z", "\x80", -1}, OrderCase{"Z", "\xff", -1},
        OrderCase{"\x80", "\xff", -1}, OrderCase{"9", ":", -1}, OrderCase{"\x01x", " x", -1},
        // a small letter ranks with its capital, so case never decides
        OrderCase{"aB", "Ab", 0}, OrderCase{"a", "B", -1}, OrderCase{"b", "A", 1}, OrderCase{"Saint Joseph", "SAINT JOSEPH", 0},
        // so does a small Latin-1 letter of 0xE0-0xFE, but the division sign, which is no
        // letter; 0xDF and 0xFF have no capital and rank as themselves, in code order
        OrderCase{"Ca\xf1on City", "CA\xd1ON CITY", 0}, OrderCase{"\xe0", "\xc0", 0}, OrderCase{"\xfe", "\xde", 0},
        OrderCase{"\xe0", "\xc1", -1}, OrderCase{"\xc0", "\xe1", -1}, OrderCase{"\xf7", "\xd7", 1},
        OrderCase{"\xf6", "\xd7", -1}, OrderCase{"\xf8", "\xd7", 1}, OrderCase{"\xfe", "\xdf", -1},
        OrderCase{"\xdf", "\xf7", -1}, OrderCase{"\xf7", "\xff", -1}, OrderCase{"z", "\xe0", -1},
        // a blank inside a text counts; only trailing blanks are dropped
        OrderCase{"A B", "AB", -1}, OrderCase{"AB ", "AB\x01", -1},
        // only the first 255 characters take part
        OrderCase{kLong255 + "a", kLong255 + "b", 0}, OrderCase{kLong255, kLong255 + "zzz", 0},
        OrderCase{kLong255.substr(1) + "a", kLong255.substr(1) + "b", -1}));

// Two different characters are equal in the order exactly when they are a letter's two
// cases: A-Z with a-z, and the Latin-1 capitals 0xC0-0xDE (but 0xD7) with the small
// letters 0x20 above them.
TEST(TextOrder, OnlyTheTwoCasesOfALetterAreEqual) {
    auto caseOf = [](int code) {
        const bool asciiSmall = code >= 'a' && code <= 'z';
        const bool latin1Small = code >= 0xE0 && code <= 0xFE && code != 0xF7;
        return asciiSmall || latin1Small ? code - 0x20 : code;
    };
    for (int c = 0; c < 256; ++c) {
        for (int d = 0; d < 256; ++d) {
            const bool sameLetter = caseOf(c) == caseOf(d);
            ASSERT_EQ(TextCompare(std::string(1, static_cast<char>(c)), std::string(1, static_cast<char>(d))) == 0,
                      sameLetter)
                << c << " vs " << d;
        }
    }
}

TEST(TextOrder, GivesExactlyMinusOneZeroOrOne) {
    EXPECT_EQ(TextCompare("A", "Z"), -1);
    EXPECT_EQ(TextCompare("\xff", "\x01"), 1);
}

}  // namespace
}  // namespace qrvn
