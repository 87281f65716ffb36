// Rights follow the server's roles: a role with SELECT searches, one with INSERT, UPDATE
// and DELETE edits, the table's owner rebuilds; a refused write gives "Bad file mode",
// as a write-protected file does, and leaves the table as it was.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/server/server_test.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

using Operation = std::function<void()>;

struct RightsCase {
    const char* name;
    const char* grants;  // to the role {r}: on the schema {s} and the table {t}
    const char* search;  // the failure of opening and searching
    const char* edit;    // of adding, updating and deleting
    const char* rebuild;  // of deleting and creating an index
};

void PrintTo(const RightsCase& c, std::ostream* out) { *out << c.name; }

class Rights : public ServerTest, public ::testing::WithParamInterface<RightsCase> {};

// The failure of each operation in turn, "no failure" when it succeeds.
std::string Each(const std::vector<Operation>& operations) {
    for (const Operation& operation : operations) {
        const std::string failure = FailureOf(operation);
        if (failure != "no failure") return failure;
    }
    return "no failure";
}

TEST_P(Rights, DecideWhatTheRoleMayDo) {
    MakeTable({"1|NY|A|1", "2|NY|B|1", "3|NY|C|1"});
    UseRole(MakeRole("user", GetParam().grants));
    constexpr TableHandle h = kHandle;
    EXPECT_EQ(Each({[] { OpenTable(DatabaseFileName, ZipTableName, h, ZipTableDescriptor()); },
                    [] { SetIndex(h, "State"); }, [] { SeekGreaterOrEqual(h, {"NY", "B"}); },
                    [] { Current(h); }}),
              GetParam().search);
    EXPECT_EQ(Each({[] { InsertRecord(h, RecordOf("4|NY|D|1").Bytes()); }, [] { SeekGreaterOrEqual(h, {"NY", "B"}); },
                    [] { UpdateRecord(h, RecordOf("2|NY|BB|1").Bytes()); },
                    [] { SeekGreaterOrEqual(h, {"NY", "C"}); }, [] { DeleteRecord(h); }}),
              GetParam().edit);
    EXPECT_EQ(Each({[] { DeleteIndex(h, "AreaCode"); }, [] { CreateIndex(h, "AREACODE", false, {"AreaCode", "City"}); },
                    [] { ReplaceIndex(h, "STATE", false, {"State", "City", "ZipCode"}); }}),
              GetParam().rebuild);
    CloseAll();
    // The superuser sees what the role's edits left.
    const std::string expected = std::string(GetParam().edit) == "no failure" ? "1,2,4" : "1,2,3";
    EXPECT_EQ(Admin("SELECT string_agg(\"ZipCode\", ',' ORDER BY \"ZipCode\") FROM {t}"),
              expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rights,
    ::testing::Values(
        RightsCase{"Outsider", "GRANT USAGE ON SCHEMA {s} TO {r}", StoreMessage::BadFileNameOrNumber,
                   StoreMessage::BadFileNameOrNumber, StoreMessage::BadFileNameOrNumber},
        RightsCase{"Searcher", "GRANT USAGE ON SCHEMA {s} TO {r}; GRANT SELECT ON {t} TO {r}", "no failure",
                   StoreMessage::BadFileMode, StoreMessage::BadFileMode},
        RightsCase{"Editor", "GRANT USAGE ON SCHEMA {s} TO {r}; GRANT SELECT, INSERT, UPDATE, DELETE ON {t} TO {r}",
                   "no failure", "no failure", StoreMessage::BadFileMode},
        RightsCase{"Owner", "GRANT USAGE, CREATE ON SCHEMA {s} TO {r}; ALTER TABLE {t} OWNER TO {r}", "no failure",
                   "no failure", "no failure"}),
    CaseName());

TEST_F(ServerTest, ARoleThatMayNotCreateTheMissingTableGetsBadFileNameOrNumber) {
    UseRole(MakeRole("newcomer", "GRANT USAGE ON SCHEMA {s} TO {r}"));
    EXPECT_EQ(FailureOf([this] { Open(); }), StoreMessage::BadFileNameOrNumber);
    EXPECT_EQ(Admin("SELECT count(*) FROM pg_tables WHERE schemaname = '{s}'"), "0");
}

TEST_F(ServerTest, OnlyTheOwnerDeletesTheDatabase) {
    MakeTable({"1|NY|A|1"});
    UseRole(MakeRole("editor", "GRANT USAGE ON SCHEMA {s} TO {r}; GRANT SELECT, INSERT, UPDATE, DELETE ON {t} TO {r}"));
    EXPECT_EQ(FailureOf([] { DeleteDatabase(DatabaseFileName); }), StoreMessage::BadFileMode);
    EXPECT_EQ(Admin("SELECT count(*) FROM {t}"), "1");
}

}  // namespace
}  // namespace qrvn::testing
