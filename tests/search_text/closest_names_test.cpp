/*
 * Tests SpellingDistance, an edit count between two names, and ClosestNames, which picks from a
 * list the names nearest a typed one. The third argument caps how many names are returned.
 */
#include "search_text/closest_names.h"

#include <gtest/gtest.h>

namespace qrvn::search_text {
namespace {

TEST(SpellingDistance, CountsTheLettersPutInTakenOutOrChanged) {
    struct Case {
        std::string a;
        std::string b;
        std::size_t distance;
    };
    // Each letter put in, taken out or changed counts one. Two swapped neighbouring letters, as in
    // "SPRINGFEILD", therefore count 2. The distance is the same in both directions.
    const Case cases[] = {
        {"SPRINGFIELD", "SPRINGFIELD", 0}, {"SPRINGFEILD", "SPRINGFIELD", 2}, {"LANSNG", "LANSING", 1},
        {"LANSING", "LANSNG", 1},          {"", "ABC", 3},                   {"ABC", "", 3},
        {"KITTEN", "SITTING", 3},          {"A", "B", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(SpellingDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
}

TEST(ClosestNames, GivesTheNearestWithinAThirdOfTheName) {
    // SPRINGFIELD is listed twice but comes back once. From "SPRINGFEILD", SPRINGFIELD is at
    // distance 2 and SPRINGFIELDS at 3, so with a cap of 1 only the nearer one stays. An empty
    // text gets nothing.
    const std::vector<std::string> names = {"SPRINGFIELD", "SPRING GROVE", "SPRINGERTON", "SPRINGFIELD", "CHICAGO",
                                            "SPRINGFIELDS"};
    EXPECT_EQ(ClosestNames("SPRINGFEILD", names, 3), (std::vector<std::string>{"SPRINGFIELD", "SPRINGFIELDS"}));
    EXPECT_EQ(ClosestNames("SPRINGFEILD", names, 1), (std::vector<std::string>{"SPRINGFIELD"}));
    EXPECT_EQ(ClosestNames("CHICAG", names, 3), (std::vector<std::string>{"CHICAGO"}));
    EXPECT_EQ(ClosestNames("ZZZZZZZZ", names, 3), (std::vector<std::string>{}));
    EXPECT_EQ(ClosestNames("", names, 3), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace qrvn::search_text
