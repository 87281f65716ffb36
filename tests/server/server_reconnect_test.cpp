// A session the server ends under an open table, or a connection cut at a commit: the
// table goes on on a new session, reads and writes done again where nothing can be lost
// by it, and a write whose commit went unanswered reported as failed, never as done.
// (A restart and a failover under the programs: server_failover_test.cpp.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/server/reshaping_proxy.h"
#include "tests/server/server_test.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

class ServerReconnect : public ServerTest {
protected:
    // The zip code table made from rows, open through setting with the ZIP index current;
    // the store's sessions are named so that the test can find them.
    void OpenNamed(const std::vector<std::string>& rows) {
        MakeTable(rows);
        UseSetting(Schema().Setting() + " application_name=" + Name());
        Open();
        SetIndex(kHandle, "ZIP");
    }
    std::string Name() const { return "reconnect_" + Schema().Name(); }
    // The server process of the store's session.
    std::string SessionPid() const {
        return Admin("SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE application_name = '" + Name() + "'");
    }
    // Ends the store's session as an administrator, or a restart, does (57P01).
    void EndSession() const {
        ASSERT_EQ(Admin("SELECT count(pg_terminate_backend(pid, 20000)) FROM pg_stat_activity WHERE application_name = '" +
                        Name() + "'"),
                  "1");
    }
};

struct ReadCase {
    const char* name;
    bool snapshot;  // the reads share one snapshot (HoldSnapshot)
};

class ReadsAfterTheSessionEnded : public ServerReconnect, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadsAfterTheSessionEnded, AreAnsweredOnANewSessionThatHoldsTheTableInUse) {
    OpenNamed({"1|NY|A|1", "2|NY|B|1", "3|MI|C|1"});
    if (GetParam().snapshot) HoldSnapshot(kHandle);
    MoveFirst(kHandle);
    const std::string first = SessionPid();
    // Each kind of read after its session was ended: a count, an index looked up and a
    // seek, a move to the first record (each queries the server, in a snapshot too, where
    // the records a seek read ahead serve the next moves).
    EndSession();
    EXPECT_EQ(RecordCount(kHandle), 3u);
    EndSession();
    SetIndex(kHandle, "STATE");
    SeekGreaterOrEqual(kHandle, {"MI"});
    EXPECT_EQ(CurrentZip(kHandle), "3");
    EndSession();
    MoveFirst(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "3");
    EXPECT_NE(SessionPid(), first);
    // The new session holds the in-use mark, as the one the table was opened on did.
    EXPECT_EQ(Admin("SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a USING (pid) WHERE a.application_name = '" +
                    Name() + "' AND l.locktype = 'advisory' AND l.objsubid = 2 AND l.granted"),
              "1");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadsAfterTheSessionEnded,
                         ::testing::Values(ReadCase{"EachOnItsOwn", false}, ReadCase{"InASnapshot", true}), CaseName());

TEST_F(ServerReconnect, AWriteAfterTheSessionEndedIsStoredOnceAndWhatWasAcknowledgedStays) {
    OpenNamed({"1|NY|A|1"});
    InsertRecord(kHandle, RecordOf("2|NY|ACKNOWLEDGED|1").Bytes());
    EndSession();
    const std::string record = RecordOf("3|NY|AFTER|1").Bytes();
    EXPECT_EQ(FailureOf([&] { InsertRecord(kHandle, record); }), "no failure");
    EXPECT_EQ(ZipsForward(kHandle), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Admin("SELECT count(*) FROM {t} WHERE \"City\" = 'AFTER'"), "1");
}

TEST_F(ServerReconnect, ATableChangedBehindALostSessionIsCheckedAsAtTheOpen) {
    OpenNamed({"1|NY|A|1"});
    Admin("CREATE FUNCTION {s}.audit() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$; "
          "CREATE TRIGGER audit BEFORE INSERT ON {t} FOR EACH ROW EXECUTE FUNCTION {s}.audit()");
    EndSession();
    EXPECT_EQ(DescribedFailureOf([] { MoveFirst(kHandle); }),
              std::string(StoreMessage::NeedsRepair) + ": the table \"QorvInfo\" has a trigger \"audit\"");
}

struct CommitCutCase {
    const char* name;
    bool reachesServer;  // the COMMIT reached the server before the connection was cut
};

class AConnectionCutAtTheCommit : public ServerReconnect, public ::testing::WithParamInterface<CommitCutCase> {};

TEST_P(AConnectionCutAtTheCommit, FailsTheWriteSayingItMayNotHaveBeenStoredAndTheTableGoesOn) {
    MakeTable({"1|NY|A|1"});
    ReshapingProxy proxy(Cluster());
    UseSetting(proxy.Through(Schema().Setting()));
    Open();
    SetIndex(kHandle, "ZIP");
    proxy.CutAtNextCommit(GetParam().reachesServer);
    const std::string record = RecordOf("2|NY|CUT|1").Bytes();
    const std::string failure = DescribedFailureOf([&] { InsertRecord(kHandle, record); });
    EXPECT_TRUE(failure.starts_with(std::string(StoreMessage::BadFileMode) +
                                    ": the connection was lost before the server answered the commit: the edit may "
                                    "not have been stored ("))
        << failure;
    // Not sent again: the row is there once or not at all, as the server had it.
    const std::string stored = GetParam().reachesServer ? "1" : "0";
    EXPECT_EQ(Admin("SELECT count(*) FROM {t} WHERE \"City\" = 'CUT'"), stored);
    EXPECT_EQ(RecordCount(kHandle), GetParam().reachesServer ? 2u : 1u);
    InsertRecord(kHandle, RecordOf("3|NY|NEXT|1").Bytes());
    EXPECT_EQ(Admin("SELECT count(*) FROM {t} WHERE \"City\" = 'NEXT'"), "1");
}

INSTANTIATE_TEST_SUITE_P(Cases, AConnectionCutAtTheCommit,
                         ::testing::Values(CommitCutCase{"ThatReachedTheServer", true},
                                           CommitCutCase{"ThatNeverReachedIt", false}),
                         CaseName());

}  // namespace
}  // namespace qrvn::testing
