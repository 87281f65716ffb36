// What the server store reports when the server cannot be reached, refuses, or holds
// something other than what the store left there: the nearest message of the store.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/server/server_test.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

class ServerFailures : public ServerTest {
protected:
    // Returns the message the store gave for a failed open, then closes whatever is open so that
    // the next setting in a loop starts with no table open.
    std::string OpenFailure() {
        const std::string failure = FailureOf([&] { Open(); });
        CloseAll();
        return failure;
    }
};

TEST_F(ServerFailures, AServerThatCannotBeReachedOrRefusesTheLoginGivesBadFileNameOrNumber) {
    MakeTable({"1|NY|A|1"});
    // A role that exists but is refused the login, unlike the unknown role in the setting after
    // the missing database.
    const std::string nologin = MakeRole("nologin", "ALTER ROLE {r} NOLOGIN");
    // Five ways to fail before any table is reached: a missing database, an unknown role, a
    // refused login, a port where nothing listens, and a setting that does not parse.
    const std::string settings[] = {
        Cluster().Setting(ClusterSuperuser, "", "no_such_database"),
        Schema().Setting("no_such_role"),
        Schema().Setting(nologin),
        "host=" + Cluster().folder.string() + " port=1",  // nothing listens there
        "this is no connection string",
    };
    for (const std::string& setting : settings) {
        UseSetting(setting);
        // Each of the five gives the same message, and the setting is printed beside any mismatch
        // so the failing one can be found.
        EXPECT_EQ(OpenFailure(), StoreMessage::BadFileNameOrNumber) << setting;
        // No program offers to build over a database it merely cannot reach.
        EXPECT_TRUE(DatabaseExists(DatabaseFileName)) << setting;
    }
}

TEST_F(ServerFailures, APasswordInTheSettingIsRefusedAndNeverShown) {
    MakeTable({"1|NY|A|1"});
    // The password is given once as a keyword and once inside a URI; both forms are refused.
    for (const std::string& setting : {Schema().Setting() + " password=secret",
                                       "postgresql://" + std::string(ClusterSuperuser) + ":secret@localhost/postgres"}) {
        UseSetting(setting);
        EXPECT_EQ(OpenFailure(), StoreMessage::BadFileNameOrNumber);
        // The location the store reports for the database must not contain the password in either
        // form.
        EXPECT_EQ(DatabaseLocation(DatabaseFileName).find("secret"), std::string::npos);
    }
}

// Opens the zip code table again, as the programs do.
void Reopen() {
    CloseAll();
    OpenTable(DatabaseFileName, ZipTableName, ServerTest::kHandle, ZipTableDescriptor());
}

TEST_F(ServerFailures, ASessionTheServerEndedBetweenTwoOpensIsReplaced) {
    MakeTable({"1|NY|A|1"});
    // A name of the schema's own marks this test's session, so the terminate below finds only that
    // session.
    const std::string name = "idle_" + Schema().Name();
    UseSetting(Schema().Setting() + " application_name=" + name);
    Open();
    CloseAll();  // the connection stays for the next open
    // The second argument of pg_terminate_backend makes the call wait up to 20000 milliseconds for
    // the session to end, so the next open meets a connection that is already gone.
    Admin("SELECT pg_terminate_backend(pid, 20000) FROM pg_stat_activity WHERE application_name = '" + name + "'");
    Open();
    // The count can only come from a new session, which reads the one row made above.
    EXPECT_EQ(RecordCount(kHandle), 1u);
}

struct DamageCase {
    const char* name;
    const char* sql;  // as the superuser, after the table is made and opened ({t}: the table)
    std::function<void()> operation;
    // The message the operation is expected to give.
    const char* failure;
};

class ChangedBehindTheStore : public ServerFailures, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ChangedBehindTheStore, GivesTheNearestMessage) {
    MakeTable({"1|NY|A|1", "2|NY|B|1"});
    Open();
    SetIndex(kHandle, "ZIP");
    // The damage comes after the open and the index choice, so the store still holds a table it
    // saw whole.
    Admin(GetParam().sql);
    EXPECT_EQ(FailureOf(GetParam().operation), GetParam().failure);
}

// Dropping the table or a key column shows at the next move; the row ids and the column type are
// checked only when the table is opened again. The City column's key column and check are dropped
// before its type can change to bigint.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedBehindTheStore,
    ::testing::Values(
        DamageCase{"TableDropped", "DROP TABLE {t}", [] { MoveFirst(ServerTest::kHandle); }, StoreMessage::NeedsRepair},
        DamageCase{"KeyColumnDropped", "ALTER TABLE {t} DROP COLUMN \"ZipCode:key\"",
                   [] { MoveFirst(ServerTest::kHandle); }, StoreMessage::NeedsRepair},
        DamageCase{"ReopenedWithoutItsRowIds", "ALTER TABLE {t} DROP COLUMN \"row:id\"",
                   Reopen, StoreMessage::NeedsRepair},
        // (A table of an earlier format: server_earlier_format_test.cpp.)
        DamageCase{"ReopenedWithANumberColumn",
                   "ALTER TABLE {t} DROP COLUMN \"City:key\", DROP CONSTRAINT \"QorvInfo_City_check\", "
                   "ALTER COLUMN \"City\" DROP DEFAULT, ALTER COLUMN \"City\" TYPE bigint USING 0",
                   Reopen, StoreMessage::TypeMismatch}),
    CaseName());

TEST_F(ServerFailures, AServerThatTakesNoWritesGivesBadFileModeToWrites) {
    MakeTable({"1|NY|A|1"});
    // Every transaction of the session is read only, and the search path lets the superuser find
    // the schema's table.
    UseSetting(Cluster().Setting(ClusterSuperuser, "-c search_path=" + Schema().Name() +
                                                       " -c default_transaction_read_only=on"));
    Open();
    SetIndex(kHandle, "ZIP");
    MoveFirst(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "1");
    const std::string record = RecordOf("2|NY|B|1").Bytes();
    EXPECT_EQ(FailureOf([&] { InsertRecord(kHandle, record); }), StoreMessage::BadFileMode);
    EXPECT_EQ(FailureOf([&] { UpdateRecord(kHandle, record); }), StoreMessage::BadFileMode);
    // The count stays 1, so neither refused write left a row behind.
    EXPECT_EQ(RecordCount(kHandle), 1u);
}

TEST_F(ServerFailures, NamesTheServerWouldCutAreRefused) {
    // Identifiers longer than PostgreSQL's 63 bytes would be cut short by the server, so a
    // 64-character table name is refused before it reaches the server.
    const std::string longName(64, 'T');
    EXPECT_EQ(FailureOf([&] { OpenTable(DatabaseFileName, longName, kHandle, ZipTableDescriptor()); }),
              StoreMessage::BadFileNameOrNumber);
    Open();
    EXPECT_EQ(FailureOf([&] { CreateIndex(kHandle, std::string(60, 'I'), false, {"City"}); }),
              StoreMessage::BadFileNameOrNumber);
}

}  // namespace
}  // namespace qrvn::testing
