// How an update matches rows: the plan PlanUpdate makes from the last import, the new
// import files and the table, and the users' changes ChangesBetween lists.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qrvngen/row_matching.h"
#include "tests/support/fixture.h"

namespace qrvn {
namespace {

// Turns bar-separated rows into record bytes, keeping their order.
Records RecordsOf(const std::vector<std::string>& rows) {
    Records records;
    for (const std::string& row : rows) records.push_back(testing::RecordOf(row).Bytes());
    return records;
}

// A null row stands for no record: the missing side of an addition or a removal.
std::optional<std::string> RecordOrNone(const char* row) {
    if (row == nullptr) return std::nullopt;
    return testing::RecordOf(row).Bytes();
}

// A change as rows: "before" -> "after", null where there is none.
struct Change {
    const char* before;
    const char* after;
};

std::vector<RowChange> ChangesOf(const std::vector<Change>& changes) {
    std::vector<RowChange> made;
    for (const Change& change : changes) made.push_back({RecordOrNone(change.before), RecordOrNone(change.after)});
    return made;
}

// A conflict the plan must list: the shipped change it holds back and the reason.
struct ConflictCase {
    Change shipped;
    ConflictReason reason;
};

// last is the previous import, shipped is the new one and table is the rows now stored. applied
// and conflicts are what PlanUpdate must return, in order.
struct Case {
    const char* name;
    std::optional<std::vector<std::string>> last;  // nothing: no last import
    std::vector<std::string> shipped;
    std::vector<std::string> table;
    std::vector<Change> applied;
    std::vector<ConflictCase> conflicts;
};

// A2 differs from A in the area code and A3 in the city. B is a second row of A's zip code, C2
// changes C's city, D is new and U is a users' own row.
const char* const A = "10001|NY|NEW YORK|212";
const char* const A2 = "10001|NY|NEW YORK|646";
const char* const A3 = "10001|NY|NEW YORK CITY|212";
const char* const B = "10001|NY|MANHATTAN|212";
const char* const C = "49085|MI|SAINT JOSEPH|269";
const char* const C2 = "49085|MI|ST JOSEPH|269";
const char* const D = "60601|IL|CHICAGO|312";
const char* const U = "99999|ZZ|USERS OWN|999";

// ChangedByUsers means users changed or deleted the row a shipped change touches.
// ZipChangedByUsers means a shipped removal meets a row users changed. NoLastImport means no
// previous import can tell a correction from older data.
const Case cases[] = {
    {"nothing shipped changed: the users' rows stay untouched", {{A, C}}, {A, C}, {A3, C, U}, {}, {}},
    {"a shipped change of an untouched row is applied", {{A, C}}, {A2, C}, {A, C}, {{A, A2}}, {}},
    {"a shipped change of a row users changed is a conflict", {{A, C}}, {A2, C}, {A3, C}, {},
     {{{A, A2}, ConflictReason::ChangedByUsers}}},
    {"a shipped change of a row users deleted is a conflict", {{A, C}}, {A2, C}, {C}, {},
     {{{A, A2}, ConflictReason::ChangedByUsers}}},
    {"a shipped change users made already is nothing to do", {{A, C}}, {A2, C}, {A2, C}, {}, {}},
    {"a shipped addition is inserted", {{A}}, {A, D}, {A, U}, {{nullptr, D}}, {}},
    {"a shipped addition users made already is nothing to do", {{A}}, {A, D}, {A, D}, {}, {}},
    {"a shipped removal of an untouched row is applied", {{A, C}}, {C}, {A, C, U}, {{A, nullptr}}, {}},
    {"a shipped removal of a row users deleted is nothing to do", {{A, C}}, {C}, {C}, {}, {}},
    {"a shipped removal of a row users changed is a conflict", {{A, C}}, {C}, {A3, C}, {},
     {{{A, nullptr}, ConflictReason::ZipChangedByUsers}}},
    // Two rows of one zip code: only the row users changed stands against the shipped data.
    {"a zip code twice: the untouched row follows the shipped change", {{A, B}}, {A2, B}, {A, B}, {{A, A2}}, {}},
    {"a zip code twice: users changed the other row", {{A, B}}, {A2, B}, {A, A3}, {{A, A2}}, {}},
    {"a zip code twice: users changed the same row", {{A, B}}, {A2, B}, {A3, B}, {},
     {{{A, A2}, ConflictReason::ChangedByUsers}}},
    {"the same row twice: one copy removed by the shipped data", {{A, A}}, {A}, {A, A}, {{A, nullptr}}, {}},
    {"changes of several zip codes apply in zip code order", {{C, A}}, {C2, A2, D}, {A, C},
     {{A, A2}, {C, C2}, {nullptr, D}}, {}},
    {"no last import: a zip code the table lacks is added", std::nullopt, {A, D}, {A}, {{nullptr, D}}, {}},
    {"no last import: rows that match the shipped ones are nothing to do", std::nullopt, {A, C}, {C, A, U}, {}, {}},
    {"no last import: differing rows are kept and listed", std::nullopt, {A2, C}, {A, C}, {},
     {{{A, A2}, ConflictReason::NoLastImport}}},
    {"an empty table with a last import: shipped changes of rows users deleted are conflicts", {{A}}, {A2}, {}, {},
     {{{A, A2}, ConflictReason::ChangedByUsers}}},
};

class PlanUpdateCases : public ::testing::TestWithParam<Case> {};

TEST_P(PlanUpdateCases, AppliesWhatNoUserChangeStandsAgainstAndListsTheRest) {
    const Case& c = GetParam();
    // An absent last import stays absent rather than becoming an empty list.
    const std::optional<Records> last = c.last ? std::optional<Records>(RecordsOf(*c.last)) : std::nullopt;
    const UpdatePlan plan = PlanUpdate(last, RecordsOf(c.shipped), RecordsOf(c.table));
    // plan.changes must hold exactly the applied changes, in zip code order, as the several-zip
    // case shows.
    EXPECT_EQ(plan.changes, ChangesOf(c.applied)) << c.name;
    ASSERT_EQ(plan.conflicts.size(), c.conflicts.size()) << c.name;
    for (std::size_t i = 0; i < c.conflicts.size(); ++i) {
        EXPECT_TRUE(plan.conflicts[i].shipped == ChangesOf({c.conflicts[i].shipped}).front()) << c.name;
        EXPECT_EQ(plan.conflicts[i].reason, c.conflicts[i].reason) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(RowMatching, PlanUpdateCases, ::testing::ValuesIn(cases));

TEST(RowMatching, UsersChangesPairWithinAZipCodeAndAMovedZipCodeIsADeletionAndAnAddition) {
    const Records last = RecordsOf({A, B, C});
    const Records table = RecordsOf({A3, B, "49086|MI|SAINT JOSEPH|269", U});
    // Within zip 10001 the changed row A pairs with A3 while B matches itself. The row under 49086
    // shares no zip code with C, so it shows as C deleted plus a new row added, and U is an
    // addition. The list runs in zip code order.
    EXPECT_TRUE(ChangesBetween(last, table) == ChangesOf({{A, A3},
                                                          {C, nullptr},
                                                          {nullptr, "49086|MI|SAINT JOSEPH|269"},
                                                          {nullptr, U}}));
    // Identical record lists give no changes at all.
    EXPECT_TRUE(ChangesBetween(last, last).empty());
}

}  // namespace
}  // namespace qrvn
