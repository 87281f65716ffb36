// The database as a whole on the server: whether it is there, where it is, deleting it
// only while no program has it open, the setting that chooses it, and a listing that
// reads one snapshot.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/server/server_test.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using Zips = std::vector<std::string>;

class ServerDatabase : public ServerTest {};

TEST_F(ServerDatabase, DeletingIsRefusedWhileAnyProgramHasTheTableOpenAndChangesNothing) {
    MakeTable({"1|NY|A|1"});
    const auto other = StartHolder(DatabaseFileName);
    // The delete is tried only after one byte has come from the holder.
    ASSERT_TRUE(other->ReadBytes(1));
    const std::string refused = DescribedFailureOf([] { DeleteDatabase(DatabaseFileName); });
    // The refusal names the holder's role and server process; the count after it shows the row is
    // still there.
    EXPECT_TRUE(refused.starts_with(std::string(StoreMessage::InUse) + ": a program of role \"" + ClusterSuperuser +
                                    "\" (server process ") &&
                refused.ends_with(") has the table open"))
        << refused;
    EXPECT_EQ(Admin("SELECT count(*) FROM {t}"), "1");
    other->Signal();
    // The holder is signalled and heard from again before this program opens the table itself.
    ASSERT_TRUE(other->ReadBytes(1));

    Open();  // and this program itself
    EXPECT_EQ(FailureOf([] { DeleteDatabase(DatabaseFileName); }), StoreMessage::InUse);
    CloseAll();
    EXPECT_TRUE(DatabaseExists(DatabaseFileName));
    DeleteDatabase(DatabaseFileName);
    EXPECT_FALSE(DatabaseExists(DatabaseFileName));
    // The delete leaves no table at all in the schema.
    EXPECT_EQ(Admin("SELECT count(*) FROM pg_tables WHERE schemaname = '{s}'"), "0");
    DeleteDatabase(DatabaseFileName);  // nothing there is no failure
}

TEST_F(ServerDatabase, ExistsOnlyWithATableOfTheStore) {
    EXPECT_FALSE(DatabaseExists(DatabaseFileName));
    Admin("CREATE TABLE {s}.other (x int)");
    // A table in the schema that is not the store's does not make the database exist.
    EXPECT_FALSE(DatabaseExists(DatabaseFileName));
    MakeTable({});
    EXPECT_TRUE(DatabaseExists(DatabaseFileName));
    DeleteDatabase(DatabaseFileName);
    EXPECT_EQ(Admin("SELECT count(*) FROM {s}.other"), "0") << "a table of someone else's stays";
}

TEST_F(ServerDatabase, LocationNamesHostPortAndDatabaseAloneFillingInLibpqsDefaults) {
    struct Case {
        std::string setting;
        std::string location;
    };
    // Only host, port and dbname are kept: user and sslmode are dropped, a URI gives the same
    // three, a bare word is a database name, and a missing host or port comes from PGHOST or
    // PGPORT. With no dbname given, none is named.
    const Case cases[] = {
        {"host=db.example.org port=6543 dbname=zips user=clerk sslmode=require", "host=db.example.org port=6543 dbname=zips"},
        {"postgresql://clerk@db.example.org:6543/zips", "host=db.example.org port=6543 dbname=zips"},
        {"zips", "host=envhost port=7777 dbname=zips"},
        {"user=clerk", "host=envhost port=7777"},
    };
    ::setenv("PGHOST", "envhost", 1);
    ::setenv("PGPORT", "7777", 1);
    for (const Case& c : cases) {
        ::setenv("QRVN_DATABASE", c.setting.c_str(), 1);
        EXPECT_EQ(DatabaseLocation(DatabaseFileName), c.location) << c.setting;
    }
    ::unsetenv("PGHOST");
    ::unsetenv("PGPORT");
}

TEST_F(ServerDatabase, AnEmptySettingKeepsTheEmbeddedFile) {
    // Empty and all-blank settings alike mean no server: the location is the file's own path and
    // the database is made as a file there.
    for (const char* setting : {"", " ", " \t "}) {
        SCOPED_TRACE(std::string("setting '") + setting + "'");
        ScratchDir folder;
        const fs::path file = folder / DatabaseFileName;
        ::setenv("QRVN_DATABASE", setting, 1);
        EXPECT_EQ(DatabaseLocation(file.string()), file.string());
        MakeZipDatabase(file, {"1|NY|A|1"});
        EXPECT_TRUE(fs::exists(file));
        CloseAll();
    }
    // Nothing of those files appears in the schema on the server.
    EXPECT_EQ(Admin("SELECT count(*) FROM pg_tables WHERE schemaname = '{s}'"), "0");
}

TEST_F(ServerDatabase, AHeldSnapshotReadsOneMomentUntilThisProgramWrites) {
    MakeTable({"1|NY|A|1", "2|NY|B|1", "3|NY|C|1"});
    ChildProcess writer([](const ChildPipes& pipes) {
        pipes.AwaitSignal();
        OpenTable(DatabaseFileName, ZipTableName, 1, ZipTableDescriptor());
        InsertRecord(1, RecordOf("15|NY|NEW|1").Bytes());
        SetIndex(1, "ZIP");
        SeekGreaterOrEqual(1, {"3"});
        DeleteRecord(1);
        CloseAll();
        pipes.Signal();
    });
    Open();
    HoldSnapshot(kHandle);
    SetIndex(kHandle, "ZIP");
    MoveFirst(kHandle);
    writer.Signal();
    ASSERT_TRUE(writer.ReadBytes(1));
    // With the snapshot held, the writer's insert of 15 and delete of 3 are not seen, so the
    // listing and the count stay at 1, 2, 3.
    EXPECT_EQ(ZipsForward(kHandle), (Zips{"1", "2", "3"}));
    EXPECT_EQ(RecordCount(kHandle), 3u);
    InsertRecord(kHandle, RecordOf("4|NY|D|1").Bytes());
    // This program's own insert ends the held view: the writer's 15 shows and 3 is gone, besides
    // the new 4. Zip codes sort as text, so 15 comes between 1 and 2.
    EXPECT_EQ(ZipsForward(kHandle), (Zips{"1", "15", "2", "4"}));
}

}  // namespace
}  // namespace qrvn::testing
