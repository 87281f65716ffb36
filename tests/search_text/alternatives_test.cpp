/*
 * Tests the forgiving readings of a typed city and state. OtherCitySpellings swaps a leading short
 * or long form of Saint, Sainte, Fort or Mount. CityKey folds the spellings of one city into a
 * single key. ForgivingAlternatives pairs every state reading with every city reading.
 * StateAsSought cuts the state as the seek does, and SplitAtFirstComma splits text into trimmed,
 * capitalised city and state.
 */
#include "search_text/alternatives.h"

#include <gtest/gtest.h>

#include "search_text/city_forms.h"

namespace qrvn::search_text {
namespace {

using Spellings = std::vector<std::string>;

TEST(OtherCitySpellings, ReadsShortAndLongWordsAtTheStart) {
    struct Case {
        std::string city;
        Spellings expected;
    };
    // Only the first word is read. A dot, a blank or both may follow it: "ST.LOUIS" and "MT.
    // VERNON" both come out with one blank. A short form becomes its long form, and a long form
    // becomes its short form without a dot. SAINTE is read whole, not as SAINT followed by E.
    // Words that merely begin with these letters, such as STERLING, give nothing.
    const Case cases[] = {
        {"ST. LOUIS", {"SAINT LOUIS"}},
        {"ST.LOUIS", {"SAINT LOUIS"}},
        {"ST LOUIS", {"SAINT LOUIS"}},
        {"STE. GENEVIEVE", {"SAINTE GENEVIEVE"}},
        {"FT. WAYNE", {"FORT WAYNE"}},
        {"MT.  VERNON", {"MOUNT VERNON"}},
        {"SAINT JOHN", {"ST JOHN"}},
        {"FORT MITCHELL", {"FT MITCHELL"}},
        {"MOUNT ZION", {"MT ZION"}},
        {"ST.", {"SAINT"}},
        // Other words, and the short words inside a name, stay as typed.
        {"STERLING", {}},
        {"SAINTE GENEVIEVE", {"STE GENEVIEVE"}},
        {"BAY ST. LOUIS", {}},
        {"FORTUNA", {}},
        {"SAINT", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(OtherCitySpellings(c.city), c.expected) << c.city;
}

TEST(CityKey, GivesOneKeyForTheSpellingsOfACity) {
    // A key is capitalised and trimmed, has its first word in the long form and its accented
    // letters plain. "  st.louis " becomes "SAINT LOUIS". ST. in "Bay St. Louis" is not the first
    // word, so it stays.
    const std::pair<std::string, std::string> cases[] = {
        {"Saint Louis", "SAINT LOUIS"},
        {"St. Louis", "SAINT LOUIS"},
        {"ST LOUIS", "SAINT LOUIS"},
        {"  st.louis ", "SAINT LOUIS"},
        {"Ste. Genevieve", "SAINTE GENEVIEVE"},
        {"Ft  Wayne", "FORT WAYNE"},
        {"Mt. Vernon", "MOUNT VERNON"},
        {"Espa\xF1ola", "ESPANOLA"},
        {"Bay St. Louis", "BAY ST. LOUIS"},
        {"Sterling", "STERLING"},
        {"", ""},
    };
    for (const auto& [city, key] : cases) EXPECT_EQ(CityKey(city), key) << city;
}

TEST(ForgivingAlternatives, PairsEveryReadingOfStateAndCityWithoutTheTypedText) {
    struct Case {
        CityAndState typed;
        std::vector<CityAndState> expected;
    };
    // The typed pair itself is left out. "ST. \xC9TIENNE" has four city readings and "MICH." has
    // two state readings: 4 × 2 = 8 pairs, less the typed one, gives the seven listed. For ATHENS,
    // GEORGIA the only new pair is ATHENS with GA.
    const Case cases[] = {
        {{"ATHENS", "GEORGIA"}, {{"ATHENS", "GA"}}},
        {{"ST. LOUIS", "MO"}, {{"SAINT LOUIS", "MO"}}},
        {{"ESPA\xD1OLA", "NM"}, {{"ESPANOLA", "NM"}}},
        // The state as typed first, then its code; within each the city as typed, its
        // plain letters, and the other spellings of both.
        {{"ST. \xC9TIENNE", "MICH."},
         {{"ST. ETIENNE", "MICH."},
          {"SAINT \xC9TIENNE", "MICH."},
          {"SAINT ETIENNE", "MICH."},
          {"ST. \xC9TIENNE", "MI"},
          {"ST. ETIENNE", "MI"},
          {"SAINT \xC9TIENNE", "MI"},
          {"SAINT ETIENNE", "MI"}}},
        // Nothing to read otherwise: the two-letter code, a text that names no state.
        {{"", "MI"}, {}},
        {{"ATHENS", "MI"}, {}},
        {{"ATHENS", "MIX"}, {}},
        {{"", ""}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ForgivingAlternatives(c.typed), c.expected) << c.typed.city << ", " << c.typed.state;
    }
}

TEST(StateAsSought, CutsTheStateToItsColumnAsTheSeekDoes) {
    // A leading blank is not trimmed and takes one of the two characters, so " MI" gives " M".
    // Texts of two characters or fewer stay as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"MISSISSIPPI", "MI"}, {"MIX", "MI"}, {"MS", "MS"}, {"M", "M"}, {"", ""}, {" MI", " M"},
    };
    for (const auto& [state, sought] : cases) EXPECT_EQ(StateAsSought(state), sought) << state;
}

TEST(SplitAtFirstComma, PutsTheCityBeforeAndTheStateAfterInCapitalsTrimmed) {
    struct Case {
        std::string text;
        std::string city;
        std::string state;
    };
    // These are the same cases, with the same results, as ParseSearchText's in the quick search
    // tests.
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
        const std::optional<CityAndState> search = SplitAtFirstComma(c.text);
        ASSERT_TRUE(search.has_value()) << c.text;
        EXPECT_EQ(search->city, c.city) << c.text;
        EXPECT_EQ(search->state, c.state) << c.text;
    }
}

TEST(SplitAtFirstComma, GivesNothingWithoutAComma) {
    // A missing result comes only from a text without a comma.
    for (const std::string text : {"", "ATHENS MI", "ATHENS; MI"}) {
        EXPECT_FALSE(SplitAtFirstComma(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace qrvn::search_text
