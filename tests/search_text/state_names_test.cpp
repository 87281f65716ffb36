/*
 * Tests StateCodeOf, which reads a state or territory to its two-letter code. The text may be a
 * full name, a common abbreviation, an initialism or the code itself.
 */
#include "search_text/state_names.h"

#include <gtest/gtest.h>

namespace qrvn::search_text {
namespace {

TEST(StateCodeOf, ReadsNamesAbbreviationsAndCodes) {
    struct Case {
        std::string text;
        std::string code;
    };
    // Case is ignored and dots are optional, with or without a blank after them ("N. Dak."). Runs
    // of blanks count as one ("West  Virginia"). Names that share a word or a start are told
    // apart: Virginia and West Virginia, Mississippi and Missouri, Miss. and Mich.
    const Case cases[] = {
        {"GEORGIA", "GA"},     {"Georgia", "GA"},   {"Ga.", "GA"},       {"ga", "GA"},
        {"Calif.", "CA"},      {"CALIF", "CA"},     {"New York", "NY"},  {"N.Y.", "NY"},
        {"N. Dak.", "ND"},     {"north dakota", "ND"}, {"W. Va.", "WV"}, {"West  Virginia", "WV"},
        {"Virginia", "VA"},    {"Mississippi", "MS"}, {"Miss.", "MS"},   {"Missouri", "MO"},
        {"Penna.", "PA"},      {"District of Columbia", "DC"}, {"D.C.", "DC"},
        {"Puerto Rico", "PR"}, {"Michigan", "MI"},  {"Mich.", "MI"},
        {"P.R.", "PR"},        {"U.S. Virgin Islands", "VI"}, {"Virgin Islands", "VI"}, {"USVI", "VI"},
        {"United States Virgin Islands", "VI"}, {"Guam", "GU"}, {"American Samoa", "AS"}, {"Am. Samoa", "AS"},
        {"Northern Mariana Islands", "MP"}, {"Northern Marianas", "MP"}, {"CNMI", "MP"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> code = StateCodeOf(c.text);
        ASSERT_TRUE(code.has_value()) << c.text;
        EXPECT_EQ(*code, c.code) << c.text;
    }
}

TEST(StateCodeOf, NamesNothingForOtherTexts) {
    // The whole text must be one name. Extra words, a hyphen for the blank, or a comma after a
    // name all give nothing. So do an unknown code, a single letter, or "MIX", which is not read
    // as MI.
    for (const std::string text : {"", "MIX", "Georgia 2", "New-York", "XX", "Athens", "G", "Michigan, X"}) {
        EXPECT_FALSE(StateCodeOf(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace qrvn::search_text
