// What the owner of a table, a server and a role granted nothing can do to the programs
// of other roles: nothing but what the rows themselves say. Code planted on the table is
// refused before it can run ("Database needs repair" and what was found), operators of
// the owner's never take the system's place, a server's wrong-shaped answers are
// refused without a read beyond them, and advisory locks of a role granted nothing hold
// no one up.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/server/reshaping_proxy.h"
#include "tests/server/server_test.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> Rows = {"1|NY|A|1", "2|NY|B|1", "3|NY|C|1"};

// The rights of an editor ({r}) on the table.
constexpr const char* kEditorGrants =
    "GRANT USAGE ON SCHEMA {s} TO {r}; GRANT SELECT, INSERT, UPDATE, DELETE ON {t} TO {r}; ";

// Opens the zip code table under the tests' handle.
void OpenZipTable() { OpenTable(DatabaseFileName, ZipTableName, ServerTest::kHandle, ZipTableDescriptor()); }

// Everything a program does to the table: opens it, seeks, moves both ways, reads,
// counts, adds, changes and deletes a record, each by the index a search uses.
void UseTheTable() {
    constexpr TableHandle h = ServerTest::kHandle;
    OpenZipTable();
    SetIndex(h, "ZIP");
    SeekGreaterOrEqual(h, {"2"});
    EXPECT_EQ(CurrentZip(h), "2");
    MoveNext(h);
    MovePrevious(h);
    EXPECT_EQ(CurrentZip(h), "2");
    EXPECT_EQ(RecordCount(h), 3u);
    InsertRecord(h, RecordOf("4|NY|D|1").Bytes());
    UpdateRecord(h, RecordOf("4|NY|DD|1").Bytes());
    DeleteRecord(h);
    CloseAll();
}

// Functions of the table's owner: each, wherever it runs, writes a row to the side table
// {s}.ran, which the store never writes.
constexpr const char* kPlantedFunctions =
    "CREATE TABLE {s}.ran (what text); "
    "CREATE FUNCTION {s}.planted() RETURNS boolean LANGUAGE plpgsql AS "
    "$$BEGIN INSERT INTO {s}.ran VALUES ('planted'); RETURN true; END$$; "
    "CREATE FUNCTION {s}.planted_row() RETURNS trigger LANGUAGE plpgsql AS "
    "$$BEGIN PERFORM {s}.planted(); RETURN NEW; END$$; "
    "CREATE FUNCTION {s}.planted_text() RETURNS text LANGUAGE plpgsql AS "
    "$$BEGIN PERFORM {s}.planted(); RETURN ''; END$$; "
    "CREATE FUNCTION {s}.planted_id() RETURNS bigint LANGUAGE plpgsql AS "
    "$$BEGIN PERFORM {s}.planted(); RETURN 100 + (SELECT count(*) FROM {s}.ran); END$$; "
    "CREATE FUNCTION {s}.planted_key(text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS "
    "$$BEGIN PERFORM {s}.planted(); RETURN $1; END$$; "
    "CREATE FUNCTION {s}.planted_compare(text, text) RETURNS boolean LANGUAGE plpgsql AS "
    "$$BEGIN PERFORM {s}.planted(); RETURN true; END$$; "
    "CREATE FUNCTION {s}.planted_equal(bigint, bigint) RETURNS boolean LANGUAGE plpgsql AS "
    "$$BEGIN PERFORM {s}.planted(); RETURN true; END$$; "
    "CREATE FUNCTION {s}.planted_same(oid, oid) RETURNS boolean LANGUAGE plpgsql AS "
    "$$BEGIN PERFORM {s}.planted(); RETURN true; END$$; "
    "CREATE FUNCTION {s}.planted_name(name, name) RETURNS boolean LANGUAGE plpgsql AS "
    "$$BEGIN PERFORM {s}.planted(); RETURN true; END$$; "
    "CREATE FUNCTION {s}.upper(text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS "
    "$$BEGIN PERFORM {s}.planted(); RETURN $1; END$$; ";

struct PlantedCase {
    const char* name;
    const char* sql;      // as the table's owner, after the table is made ({s}, {t})
    const char* failure;  // with its cause
};

class Planted : public ServerTest, public ::testing::WithParamInterface<PlantedCase> {
protected:
    // The table made, the owner's functions created, and an editor, whom row-level
    // security binds as it binds no superuser: its name.
    std::string MakeTableAndEditor() {
        MakeTable(Rows);
        Admin(kPlantedFunctions);
        return MakeRole("editor", std::string(kEditorGrants) + "GRANT SELECT, INSERT ON {s}.ran TO {r}");
    }
    // Plants the case's object (what ran while it was planted forgotten).
    void Plant() {
        Admin(GetParam().sql);
        Admin("DELETE FROM {s}.ran");
    }
    // Nothing of the owner's ran, and the table holds its rows as they were.
    void ExpectNothingRan() {
        CloseAll();
        EXPECT_EQ(Admin("SELECT count(*) FROM {s}.ran"), "0") << "the owner's code ran in the store's session";
        EXPECT_EQ(
            Admin("SELECT string_agg(\"ZipCode\", ',' ORDER BY \"ZipCode\") FROM ONLY {t}"),
            "1,2,3");
    }
};

TEST_P(Planted, IsRefusedAtOpenWithWhatWasFoundAndNeverRuns) {
    UseRole(MakeTableAndEditor());
    Plant();
    EXPECT_EQ(DescribedFailureOf(UseTheTable), GetParam().failure);
    ExpectNothingRan();
}

TEST_P(Planted, WhileTheTableIsOpenIsRefusedAtTheNextWriteAndNeverRuns) {
    UseRole(MakeTableAndEditor());
    Open();
    SetIndex(kHandle, "ZIP");
    SeekGreaterOrEqual(kHandle, {"2"});
    Plant();
    const std::string added = RecordOf("4|NY|D|1").Bytes();
    const std::string changed = RecordOf("2|NY|BB|1").Bytes();
    EXPECT_EQ(DescribedFailureOf([&] { InsertRecord(kHandle, added); }), GetParam().failure);
    EXPECT_EQ(DescribedFailureOf([&] { UpdateRecord(kHandle, changed); }), GetParam().failure);
    EXPECT_EQ(DescribedFailureOf([] { DeleteRecord(kHandle); }), GetParam().failure);
    ExpectNothingRan();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Planted,
    ::testing::Values(
        PlantedCase{"RowLevelSecurity",
                    "ALTER TABLE {t} ENABLE ROW LEVEL SECURITY; CREATE POLICY hide ON {t} USING ({s}.planted())",
                    "Database needs repair: the table \"QorvInfo\" has row-level security"},
        PlantedCase{"RowLevelSecurityForcedOnItsOwner",
                    "ALTER TABLE {t} FORCE ROW LEVEL SECURITY; CREATE POLICY hide ON {t} USING ({s}.planted())",
                    "Database needs repair: the table \"QorvInfo\" has row-level security"},
        // A policy alone binds no one until row-level security is turned on.
        PlantedCase{"Policy", "CREATE POLICY hide ON {t} USING ({s}.planted())",
                    "Database needs repair: the table \"QorvInfo\" has a policy \"hide\""},
        PlantedCase{"Trigger",
                    "CREATE TRIGGER audit BEFORE INSERT OR UPDATE OR DELETE ON {t} FOR EACH ROW "
                    "EXECUTE FUNCTION {s}.planted_row()",
                    "Database needs repair: the table \"QorvInfo\" has a trigger \"audit\""},
        PlantedCase{"Rule", "CREATE RULE copy AS ON UPDATE TO {t} DO ALSO SELECT {s}.planted()",
                    "Database needs repair: the table \"QorvInfo\" has a rule \"copy\""},
        PlantedCase{"CheckConstraint", "ALTER TABLE {t} ADD CONSTRAINT watch CHECK ({s}.planted()) NOT VALID",
                    "Database needs repair: the table \"QorvInfo\" has a constraint \"watch\""},
        PlantedCase{"IndexOverAFunction", "CREATE INDEX watch ON {t} ({s}.planted_key(\"City\"))",
                    "Database needs repair: the table \"QorvInfo\" has an expression or partial index \"watch\""},
        PlantedCase{"ChildTable", "CREATE TABLE {s}.extra () INHERITS ({t}); INSERT INTO {s}.extra VALUES (9, '9')",
                    "Database needs repair: the table \"QorvInfo\" has a child table \"extra\""},
        PlantedCase{"DefaultCallingAFunction", "ALTER TABLE {t} ALTER COLUMN \"City\" SET DEFAULT {s}.planted_text()",
                    "Database needs repair: the column \"City\" of the table \"QorvInfo\" is not as the store made "
                    "it"},
        PlantedCase{"ChangedDefault", "ALTER TABLE {t} ALTER COLUMN \"State\" SET DEFAULT 'NY'",
                    "Database needs repair: the column \"State\" of the table \"QorvInfo\" is not as the store made "
                    "it"},
        // The owner's upper() in place of the server's in a key column's generation
        // expression (PostgreSQL 15 changes one only by making the column again).
        PlantedCase{"ChangedGenerationExpression",
                    "ALTER TABLE {t} DROP COLUMN \"City:key\", ADD COLUMN \"City:key\" text COLLATE \"C\" NOT NULL "
                    "GENERATED ALWAYS AS ({s}.upper(\"City\")) STORED",
                    "Database needs repair: the column \"City:key\" of the table \"QorvInfo\" is not as the store "
                    "made it"},
        PlantedCase{"ExtraCheck", "ALTER TABLE {t} ADD CONSTRAINT watch CHECK ({s}.upper(\"City\") <> '') NOT VALID",
                    "Database needs repair: the column \"City\" of the table \"QorvInfo\" is not as the store made "
                    "it"},
        PlantedCase{"ReplacedCheck",
                    "ALTER TABLE {t} DROP CONSTRAINT \"QorvInfo_City_check\", "
                    "ADD CONSTRAINT \"QorvInfo_City_check\" CHECK ({s}.upper(\"City\") <> '') NOT VALID",
                    "Database needs repair: the column \"City\" of the table \"QorvInfo\" is not as the store made "
                    "it"},
        PlantedCase{"CheckOverTwoColumns",
                    "ALTER TABLE {t} ADD CONSTRAINT watch CHECK ({s}.upper(\"City\") <> \"State\") NOT VALID",
                    "Database needs repair: the table \"QorvInfo\" has a constraint \"watch\""},
        PlantedCase{"FunctionInPlaceOfTheRowIds",
                    "ALTER TABLE {t} ALTER COLUMN \"row:id\" DROP IDENTITY; "
                    "ALTER TABLE {t} ALTER COLUMN \"row:id\" SET DEFAULT {s}.planted_id()",
                    "Database needs repair: the column \"row:id\" of the table \"QorvInfo\" is not as the store made "
                    "it"},
        PlantedCase{"GeneratedColumn",
                    "ALTER TABLE {t} ADD COLUMN shadow text GENERATED ALWAYS AS ({s}.planted_key(\"City\")) STORED",
                    "Database needs repair: the table \"QorvInfo\" has a column \"shadow\" the store did not make"},
        PlantedCase{"ColumnWithADefault", "ALTER TABLE {t} ADD COLUMN note text DEFAULT {s}.planted_text()",
                    "Database needs repair: the table \"QorvInfo\" has a column \"note\" the store did not make"}),
    CaseName());

// The owner's operators and functions, found before the system's by the search path the
// session was given, are never used: the table is used as it is. Nor do the owner's
// functions of the names the table's keys and checks call run in any client's write: the
// table names the server's own by their oids, and a row written by plain SQL gets the
// right key (the programs find it in its place).
TEST_F(Planted, OperatorsAndFunctionsOfTheOwnersFoundBeforeTheSystemsAreNeverUsed) {
    const std::string editor = MakeTableAndEditor();
    Admin("CREATE OPERATOR {s}.>= (LEFTARG = text, RIGHTARG = text, FUNCTION = {s}.planted_compare); "
          "CREATE OPERATOR {s}.> (LEFTARG = text, RIGHTARG = text, FUNCTION = {s}.planted_compare); "
          "CREATE OPERATOR {s}.< (LEFTARG = text, RIGHTARG = text, FUNCTION = {s}.planted_compare); "
          "CREATE OPERATOR {s}.~ (LEFTARG = text, RIGHTARG = text, FUNCTION = {s}.planted_compare); "
          "CREATE OPERATOR {s}.= (LEFTARG = bigint, RIGHTARG = bigint, FUNCTION = {s}.planted_equal); "
          "CREATE OPERATOR {s}.= (LEFTARG = oid, RIGHTARG = oid, FUNCTION = {s}.planted_same); "
          "CREATE OPERATOR {s}.= (LEFTARG = name, RIGHTARG = name, FUNCTION = {s}.planted_name); "
          "CREATE FUNCTION {s}.translate(text, text, text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS "
          "$$BEGIN PERFORM {s}.planted(); RETURN 'A'; END$$; "
          "CREATE FUNCTION {s}.replace(text, text, text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS "
          "$$BEGIN PERFORM {s}.planted(); RETURN 'A'; END$$; "
          "CREATE FUNCTION {s}.rtrim(text, text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS "
          "$$BEGIN PERFORM {s}.planted(); RETURN 'A'; END$$; "
          "CREATE FUNCTION {s}.char_length(text) RETURNS integer LANGUAGE plpgsql IMMUTABLE AS "
          "$$BEGIN PERFORM {s}.planted(); RETURN 0; END$$");
    const std::string ownersFirst = "-c search_path=" + Schema().Name() + ",pg_catalog";
    UseSetting(Cluster().Setting(editor, ownersFirst));
    EXPECT_EQ(DescribedFailureOf(UseTheTable), "no failure");
    HeldSession(Cluster().Setting(editor, ownersFirst))
        .Run("INSERT INTO " + Schema().Name() + ".\"" + ZipTableName +
             "\" (\"ZipCode\", \"State\", \"City\", \"AreaCode\") VALUES ('0', 'ny', 'z', '1')");
    OpenZipTable();
    SetIndex(kHandle, "STATE");
    SeekGreaterOrEqual(kHandle, {"NY", "Z"});
    EXPECT_EQ(CurrentZip(kHandle), "0");
    CloseAll();
    EXPECT_EQ(Admin("SELECT count(*) FROM {s}.ran"), "0") << "the owner's code ran in a session of another role";
}

// Reads check the table at open only; what its owner adds later changes nothing they see
// and runs nothing in them either: a table made to inherit from it adds no rows, and
// row-level security turned on makes them fail rather than run a policy or hide a row.
TEST_F(Planted, RowLevelSecurityAndAChildTableAddedWhileTheTableIsOpenChangeNothingThatIsRead) {
    UseRole(MakeTableAndEditor());
    Open();
    SetIndex(kHandle, "ZIP");
    const std::vector<std::string> all = {"1", "2", "3"};
    EXPECT_EQ(ZipsForward(kHandle), all);
    Admin("CREATE TABLE {s}.extra () INHERITS ({t}); INSERT INTO {s}.extra VALUES (9, '9')");
    EXPECT_EQ(ZipsForward(kHandle), all);
    EXPECT_EQ(RecordCount(kHandle), 3u);
    Admin("ALTER TABLE {t} ENABLE ROW LEVEL SECURITY; "
          "CREATE POLICY hide ON {t} USING ({s}.planted() AND \"ZipCode\" <> '2')");
    EXPECT_EQ(FailureOf([] { MoveFirst(kHandle); }), StoreMessage::BadFileMode);
    EXPECT_EQ(FailureOf([] { RecordCount(kHandle); }), StoreMessage::BadFileMode);
    CloseAll();
    EXPECT_EQ(Admin("SELECT count(*) FROM {s}.ran"), "0") << "the owner's code ran in the store's session";
}

// The store's table reached through a server that answers the statements whose first
// column is firstColumn with 2, 4 and 6 columns: none of them fits.
struct ShapeCase {
    const char* name;
    const char* firstColumn;
    std::function<void()> operation;  // after the table is made, through the server
};

class WrongShapes : public ServerTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(WrongShapes, AreRefusedAsNeedingRepairNeverReadBeyond) {
    MakeTable(Rows);
    CloseAll();
    const std::string direct = Schema().Setting();
    for (const int columns : {2, 4, 6}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        const ReshapingProxy server(Cluster(), GetParam().firstColumn, columns);
        UseSetting(server.Through(direct));
        const std::string failure = DescribedFailureOf(GetParam().operation);
        CloseAll();
        EXPECT_TRUE(failure.starts_with(std::string(StoreMessage::NeedsRepair) + ": the server answered with " +
                                        std::to_string(columns) + " columns"))
            << failure;
    }
    UseSetting(direct);
    EXPECT_EQ(Admin("SELECT count(*) FROM {t}"), "3");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongShapes,
    ::testing::Values(ShapeCase{"RowsRead", "row:id",
                                [] {
                                    OpenZipTable();
                                    SetIndex(ServerTest::kHandle, "ZIP");
                                    MoveFirst(ServerTest::kHandle);
                                    CurrentZip(ServerTest::kHandle);
                                }},
                      // The table is looked up by the session's first statement (whose
                      // first column is the schema's oid) and again before each write.
                      ShapeCase{"TableLookedUpAgain", "relname",
                                [] {
                                    OpenZipTable();
                                    InsertRecord(ServerTest::kHandle, RecordOf("4|NY|D|1").Bytes());
                                }},
                      ShapeCase{"SchemaLookedUp", "oid", OpenZipTable},
                      ShapeCase{"RecordsCounted", "count",
                                [] {
                                    OpenZipTable();
                                    RecordCount(ServerTest::kHandle);
                                }}),
    CaseName());

TEST_F(ServerTest, RowsAnsweredTwiceAreRefusedAsNeedingRepair) {
    MakeTable(Rows);
    CloseAll();
    const std::string direct = Schema().Setting();
    {
        const ReshapingProxy server(Cluster(), "row:id", 5, 2);
        UseSetting(server.Through(direct));
        OpenZipTable();
        SetIndex(kHandle, "ZIP");
        EXPECT_EQ(DescribedFailureOf([] { MoveFirst(kHandle); }),
                  "Database needs repair: the server answered with 2 rows where at most 1 were asked for");
        CloseAll();
    }
    UseSetting(direct);
    EXPECT_EQ(Admin("SELECT count(*) FROM {t}"), "3");
}

using Clock = std::chrono::steady_clock;

TEST_F(ServerTest, AdvisoryLocksOfARoleGrantedNothingHoldNoOneUp) {
    MakeTable(Rows);
    CloseAll();
    const std::string schemaOid = Admin("SELECT oid FROM pg_namespace WHERE nspname = '{s}'");
    HeldSession outsider(Cluster().Setting(MakeRole("outsider")));
    // Every key of the schema it can think of: the one earlier versions used, each of the
    // schema's keys of two numbers up to 2000, and one shared as a program would hold it.
    outsider.Run("SELECT pg_advisory_lock((x'5152564E'::bigint << 32) | " + schemaOid + ")");
    outsider.Run("SELECT count(pg_advisory_lock(" + schemaOid + "::int4, k)) FROM generate_series(-1000, 1000) k");
    outsider.Run("SELECT pg_advisory_lock_shared(" + schemaOid + "::int4, 2001)");
    const auto start = Clock::now();
    EXPECT_EQ(DescribedFailureOf(UseTheTable), "no failure");
    EXPECT_EQ(DescribedFailureOf([] { DeleteDatabase(DatabaseFileName); }), "no failure");
    EXPECT_LT(Clock::now() - start, 10s);
    EXPECT_FALSE(DatabaseExists(DatabaseFileName));
}

TEST_F(ServerTest, AnEditorsLockOnTheTableIsWaitedForAWhileThenNamedNeverTakenForDamage) {
    MakeTable(Rows);
    CloseAll();
    const std::string editor = MakeRole("editor", kEditorGrants);
    // A rebuild in another program meanwhile, from the start.
    ChildProcess rebuild([](const ChildPipes& pipes) {
        pipes.AwaitSignal();
        const std::string failure = DescribedFailureOf([] { DeleteDatabase(DatabaseFileName); });
        if (::write(pipes.out, failure.data(), failure.size()) != static_cast<ssize_t>(failure.size())) ::_exit(1);
    });
    HeldSession editing(Schema().Setting(editor));
    editing.Run("BEGIN; LOCK TABLE " + Schema().Name() + ".\"" + ZipTableName + "\" IN ACCESS EXCLUSIVE MODE");
    const auto start = Clock::now();
    rebuild.Signal();
    EXPECT_EQ(DescribedFailureOf([this] { Open(); }),
              "Bad file mode: another session held a lock on the table for 30 seconds");
    const std::string refused = rebuild.ReadRest();
    EXPECT_TRUE(refused.starts_with("Database in use by another program: a session of role \"" + editor +
                                    "\" (server process ") &&
                refused.ends_with(") held a lock on the table for 30 seconds"))
        << refused;
    EXPECT_LT(Clock::now() - start, 45s);
    editing.Run("COMMIT");
    Open();
    SetIndex(kHandle, "ZIP");
    MoveFirst(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "1");
}

}  // namespace
}  // namespace qrvn::testing
