// Order keys compared as bytes give exactly the text order of TextCompare, alone and
// joined for several columns, and the indexes built on them list and seek in that
// order, also at the edges of the order: characters below the blank, trailing blanks,
// the empty text, codes 91-96, 123-127 and 128-255, the Latin-1 letters of both cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "store/src/order_key.h"
#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// The order of two keys as bytes, each unsigned, a key before its longer extensions.
int ByteOrder(const std::string& a, const std::string& b) {
    const int common = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (common != 0) return Sign(common);
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Texts at the edges of the order, each at most a city's width (25), so that a table can
// hold them too.
std::vector<std::string> EdgeTexts() {
    std::vector<std::string> texts = {"",       " ",     "   ",   std::string(1, '\0'), "\x01", "\x1f", "\x1f ",
                                      " \x01",  "\x01 x", "!",    "0",  "9",    ":",    "?",   "@",   "@@",
                                      "A",      "a",     "AB",    "ab ", "Ab\x01", "A B", "A@", "A[", "A\x80",
                                      "A\x7f",  "Z",     "z",     "zz",  "\x80", "\xa0", "\xc9", "\xff", "\xff\x01",
                                      // Latin-1 letters with their other case, and the codes among them that have none
                                      "\xc0",   "\xe0",  "\xde",  "\xfe", "\xd7", "\xf7", "\xdf", "\xe0\xd7", "\xc0\xf7",
                                      "Ca\xf1on City", "CA\xd1ON CITY", "CA\xd1ON CITY ", "Ca\xf1\xf3n"};
    for (int code = 91; code <= 96; ++code) texts.push_back(std::string(1, static_cast<char>(code)));
    for (int code = 123; code <= 127; ++code) texts.push_back(std::string(1, static_cast<char>(code)) + "A");
    return texts;
}

TEST(OrderKey, ComparedAsBytesGivesTextCompareForEveryPairOfEdgeTexts) {
    const std::vector<std::string> texts = EdgeTexts();
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            ASSERT_EQ(ByteOrder(OrderKey(a), OrderKey(b)), TextCompare(a, b))
                << '"' << Visible(a) << "\" vs \"" << Visible(b) << '"';
        }
    }
}

TEST(OrderKey, ComparedAsBytesGivesTextCompareForEveryTwoCharacters) {
    for (int c = 0; c < 256; ++c) {
        for (int d = 0; d < 256; ++d) {
            const std::string one(1, static_cast<char>(c));
            const std::string two = one + static_cast<char>(d);
            const std::string turned = std::string(1, static_cast<char>(d)) + one;
            const std::string other(1, static_cast<char>(d));
            ASSERT_EQ(ByteOrder(OrderKey(one), OrderKey(other)), TextCompare(one, other)) << c << " vs " << d;
            ASSERT_EQ(ByteOrder(OrderKey(two), OrderKey(turned)), TextCompare(two, turned)) << c << ", " << d;
            ASSERT_EQ(ByteOrder(OrderKey(two), OrderKey(other)), TextCompare(two, other)) << c << ", " << d;
        }
    }
}

TEST(OrderKey, NeverHoldsAZeroByte) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(OrderKey(std::string(1, static_cast<char>(c)) + "x").find('\0'), std::string::npos) << c;
    }
}

// The sign of comparing the columns of a with those of b one after the other.
int ColumnOrder(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (const int order = TextCompare(a[i], b[i]); order != 0) return order;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string Joined(const std::vector<std::string>& texts) {
    std::vector<std::string> keys;
    for (const std::string& text : texts) keys.push_back(OrderKey(text));
    return JoinedOrderKey(keys);
}

TEST(OrderKey, JoinedKeysCompareAsTheColumnsOneAfterTheOther) {
    const std::vector<std::string> texts = {"", " ", std::string(1, '\0'), "\x01", "\x01\x01", "A", "a ", "AB",
                                            "@",  "[", "~",                  "\x7f", "\xff",     "Z"};
    for (const std::string& a1 : texts) {
        for (const std::string& a2 : texts) {
            for (const std::string& b1 : texts) {
                for (const std::string& b2 : texts) {
                    ASSERT_EQ(ByteOrder(Joined({a1, a2}), Joined({b1, b2})), ColumnOrder({a1, a2}, {b1, b2}))
                        << Visible(a1) << "," << Visible(a2) << " vs " << Visible(b1) << "," << Visible(b2);
                }
            }
            // A seek on the first column alone lands at or before exactly the records
            // whose first column is at or after it.
            for (const std::string& s1 : texts) {
                ASSERT_EQ(ByteOrder(Joined({a1, a2}), Joined({s1})) >= 0, TextCompare(a1, s1) >= 0)
                    << Visible(a1) << "," << Visible(a2) << " seeking " << Visible(s1);
            }
        }
    }
}

TEST(OrderKey, OnlyTheFirst255CharactersWithoutTrailingBlanksTakePart) {
    EXPECT_EQ(OrderKey(std::string(300, 'a')), std::string(255, 'A'));
    EXPECT_EQ(OrderKey(std::string(254, 'a') + " b"), std::string(254, 'A'));
    EXPECT_EQ(OrderKey("    "), "");
    EXPECT_EQ(OrderKey(std::string(255, '@')).size(), MaxOrderKeyLength);
}

TEST(OrderKey, OfCapitalsDigitsAndBlanksIsTheTextItself) {
    EXPECT_EQ(OrderKey("SAINT JOSEPH, 49085"), "SAINT JOSEPH, 49085");
    EXPECT_EQ(OrderKey("Saint Joseph   "), "SAINT JOSEPH");
}

// Every edge text as the city of one record of state NY, zip code its place in the list:
// on a server, whose table refuses control characters (codes 0-31, 127-159) as the
// programs do, every edge text without one.
class EdgeTextTable : public ZipTableTest {
protected:
    void SetUp() override {
        texts_ = EdgeTexts();
        if (OnServer()) {
            std::erase_if(texts_, [](const std::string& text) {
                return std::any_of(text.begin(), text.end(), [](char c) {
                    const auto code = static_cast<unsigned char>(c);
                    return code < 32 || (code >= 127 && code < 160);
                });
            });
        }
        Open({});
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            ZipCodeRecord record = RecordOf(std::to_string(i) + "|NY||1");
            record.Set(ZipField::City, texts_[i]);  // as it is: a text may hold the bar
            InsertRecord(kHandle, record.Bytes());
        }
        SetIndex(kHandle, "STATE");
    }
    // The list's places in the text order of the cities, equal cities in list order.
    std::vector<std::size_t> PlacesInTextOrder() const {
        std::vector<std::size_t> places(texts_.size());
        for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
        std::stable_sort(places.begin(), places.end(),
                         [&](std::size_t a, std::size_t b) { return TextCompare(texts_[a], texts_[b]) < 0; });
        return places;
    }
    std::vector<std::string> texts_;
};

TEST_F(EdgeTextTable, IndexListsTheRecordsInTextOrderBothWays) {
    std::vector<std::string> expected;
    for (const std::size_t place : PlacesInTextOrder()) expected.push_back(std::to_string(place));
    EXPECT_EQ(ZipsForward(kHandle), expected);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(ZipsBackward(kHandle), expected);
}

TEST_F(EdgeTextTable, SeekLandsOnTheFirstRecordAtOrAfterEachText) {
    const std::vector<std::size_t> order = PlacesInTextOrder();
    for (const std::string& text : texts_) {
        const auto first = std::find_if(order.begin(), order.end(),
                                        [&](std::size_t place) { return TextCompare(texts_[place], text) >= 0; });
        SeekGreaterOrEqual(kHandle, {"NY", text});
        ASSERT_FALSE(AtEnd(kHandle)) << Visible(text);
        EXPECT_EQ(CurrentZip(kHandle), std::to_string(*first)) << Visible(text);
    }
}

}  // namespace
}  // namespace qrvn::testing
