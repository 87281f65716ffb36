/*
 * Tests FieldMatches, which compares a fixed-width field, read with its blank fill, against search
 * text under Match::BeginsWith or Match::Equals.
 */
#include "search_text/row_match.h"

#include <gtest/gtest.h>

namespace qrvn::search_text {
namespace {

TEST(FieldMatches, BeginsWithOrEqualsInTheTextOrder) {
    struct Case {
        std::string field;  // as read, with its blank fill
        std::string text;
        bool beginsWith;
        bool equals;
    };
    // Six letters plus 19 blanks make the 25-character city field. Case is ignored, and the
    // trailing fill counts as the end of the value for Equals. Empty text begins every field but
    // equals only an all-blank field. Text longer than the value, such as "MIX" against "MI",
    // never matches.
    const std::string athens = "Athens                   ";
    const Case cases[] = {
        {athens, "ATHENS", true, true},
        {athens, "ATH", true, false},
        {athens, "", true, false},
        {athens, "ATHENSX", false, false},
        {"SAINT JOSEPH TOWNSHIP PKY", "SAINT JOSEPH TOWNSHIP PKY", true, true},
        {"SAINT JOSEPH TOWNSHIP PKY", "SAINT JOSEPH TOWNSHIP PKYX", false, false},
        {std::string(25, ' '), "", true, true},
        {"MI", "mi", true, true},
        {"MI", "MIX", false, false},
        {"MI", "MICHIGAN", false, false},
        {"49085     ", "490", true, false},
        {"49085     ", "49085", true, true},
    };
    for (const Case& c : cases) {
        // Each case is checked under both modes. In every case here, Equals true comes with
        // BeginsWith true.
        EXPECT_EQ(FieldMatches(c.field, c.text, Match::BeginsWith), c.beginsWith) << '[' << c.field << "] " << c.text;
        EXPECT_EQ(FieldMatches(c.field, c.text, Match::Equals), c.equals) << '[' << c.field << "] " << c.text;
    }
}

}  // namespace
}  // namespace qrvn::search_text
