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
        // a blank inside a text counts; only trailing blanks are dropped
        OrderCase{"A B", "AB", -1}, OrderCase{"AB ", "AB\x01", -1},
        // only the first 255 characters take part
        OrderCase{kLong255 + "a", kLong255 + "b", 0}, OrderCase{kLong255, kLong255 + "zzz", 0},
        OrderCase{kLong255.substr(1) + "a", kLong255.substr(1) + "b", -1}));

TEST(TextOrder, GivesExactlyMinusOneZeroOrOne) {
    EXPECT_EQ(TextCompare("A", "Z"), -1);
    EXPECT_EQ(TextCompare("\xff", "\x01"), 1);
}

}  // namespace
}  // namespace qrvn
