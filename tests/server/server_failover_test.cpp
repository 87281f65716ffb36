// The window and the quick search on a primary server with a streaming standby: a
// restart under an open window, searches on the standby and an edit it refuses, and the
// standby promoted under a window whose setting names both hosts. The two clusters are
// this test's own, one pair for every case (so the cases are one ctest test, run in the
// order they are written); a case that promotes the standby leaves the next case a
// new pair made from the promoted one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "store/store.h"
#include "store/store_error.h"
#include "tests/faults/qrvn_driver.h"
#include "tests/support/fixture.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::vector<std::string> StartRows = {"00501|NY|HOLTSVILLE|631", "02108|MA|BOSTON|617",
                                            "49085|MI|SAINT JOSEPH|269", "49085|MI|SAINT JOSEPH TWP|269",
                                            "90001|CA|LOS ANGELES|323"};
const long kStartCount = static_cast<long>(StartRows.size());

// The window's screen as one line, as a message wraps at the 80th column.
std::string Unwrapped(QrvnDriver& window) {
    std::string screen = window.Screen();
    std::erase(screen, '\n');
    return screen;
}

// Closes the window; what it showed last, its causes on standard error included.
std::string Closed(QrvnDriver& window) {
    window.Close();
    EXPECT_EQ(window.ExitStatus(), 0) << window.Screen();
    return Unwrapped(window);
}

// A primary and its standby.
struct Pair {
    std::unique_ptr<TestCluster> primary;
    std::unique_ptr<TestCluster> standby;
};

class Failover : public ::testing::Test {
protected:
    static void TearDownTestSuite() { pair_.reset(); }

    void SetUp() override {
        if (const auto reason = ClusterUnavailable()) {
            if (InCi()) FAIL() << "no test cluster: " << *reason;
            GTEST_SKIP() << "no test cluster: " << *reason;
        }
        if (!pair_) {
            pair_ = std::make_unique<Pair>();
            pair_->primary = std::make_unique<TestCluster>();
        }
        if (!pair_->standby) pair_->standby = std::make_unique<TestCluster>(pair_->primary->Address());
        schema_ = std::make_unique<ScratchSchema>(Primary());
        MakeZipDatabase(DatabaseFileName, StartRows);
        AwaitStandby();
    }
    void TearDown() override {
        CloseAll();
        schema_.reset();
    }

    const ClusterAddress& Primary() const { return pair_->primary->Address(); }
    const ClusterAddress& Standby() const { return pair_->standby->Address(); }

    // The setting for this case's schema on the servers at hosts, tried in their order,
    // for sessions of attributes (libpq's target_session_attrs).
    std::string Setting(const std::vector<const ClusterAddress*>& hosts, const std::string& attributes) const {
        std::string folders;
        std::string ports;
        for (const ClusterAddress* host : hosts) {
            folders.append(folders.empty() ? "" : ",").append(host->folder.string());
            ports.append(ports.empty() ? "" : ",").append(std::to_string(host->port));
        }
        return "host=" + folders + " port=" + ports + " user=" + ClusterSuperuser + " dbname=postgres options='-c " +
               "search_path=" + schema_->Name() + "' target_session_attrs=" + attributes;
    }
    // The same as a postgresql:// URI.
    std::string Uri(const std::vector<const ClusterAddress*>& hosts, const std::string& attributes) const {
        std::string uri = "postgresql://";
        for (const ClusterAddress* host : hosts) {
            std::string folder = host->folder.string();
            for (std::size_t at = folder.find('/'); at != std::string::npos; at = folder.find('/', at)) {
                folder.replace(at, 1, "%2F");
            }
            uri.append(uri.ends_with("//") ? "" : ",").append(folder).append(":").append(std::to_string(host->port));
        }
        return uri + "/postgres?user=" + ClusterSuperuser + "&options=-c%20search_path%3D" + schema_->Name() +
               "&target_session_attrs=" + attributes;
    }
    void UseSetting(const std::string& setting) { ::setenv("QRVN_DATABASE", setting.c_str(), 1); }
    // How many rows of the zip code table on the server at cluster hold city.
    std::string CountOf(const ClusterAddress& cluster, const std::string& city) const {
        return RunSql(cluster, "SELECT count(*) FROM " + schema_->Name() + ".\"QorvInfo\" WHERE \"City\" = '" + city + "'");
    }
    // Adds row in window, which then counts one record more, stores it on the primary and
    // ends without a failure.
    void ExpectAddedAndStored(QrvnDriver& window, const TypedRow& row) {
        ASSERT_TRUE(window.ClearAndType(row)) << window.Screen();
        window.Add();
        EXPECT_EQ(window.ShownCount(), kStartCount + 1) << window.Screen();
        window.CloseBox();
        EXPECT_EQ(CountOf(Primary(), row.city), "1");
        EXPECT_EQ(Closed(window).find(StoreMessage::BadFileNameOrNumber), std::string::npos);
    }
    // Restarts the primary as pg_ctl restart does (a fast stop, then a start): every
    // session is ended.
    void RestartPrimary() {
        pair_->primary->Stop();
        pair_->primary->Start();
    }
    // Stops the primary and promotes the standby, which is the primary from then on; the
    // next case gets a standby of it.
    void FailOver() {
        pair_->primary->Stop();
        pair_->standby->Promote();
        pair_->primary = std::move(pair_->standby);
    }

private:
    // Waits until the standby has replayed everything the primary has written so far.
    void AwaitStandby() const {
        const std::string written = RunSql(Primary(), "SELECT pg_current_wal_lsn()");
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (RunSql(Standby(), "SELECT pg_last_wal_replay_lsn() >= '" + written + "'::pg_lsn") != "t") {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the standby did not catch up";
            std::this_thread::sleep_for(50ms);
        }
    }

    static std::unique_ptr<Pair> pair_;
    std::unique_ptr<ScratchSchema> schema_;
};

std::unique_ptr<Pair> Failover::pair_;

TEST_F(Failover, AWindowRidesOutRestartsOfTheServerAndItsEditAfterOneIsStored) {
    ScratchDir folder;
    QrvnDriver window(folder.Path(), CopyProgram("QRVN", folder.Path()));
    ASSERT_TRUE(window.Started()) << window.Screen();
    // The count, a read, is done again on a new session.
    RestartPrimary();
    EXPECT_EQ(window.ShownCount(), kStartCount) << window.Screen();
    window.CloseBox();
    RestartPrimary();
    ExpectAddedAndStored(window, {"AFTER RESTART", "MI", "91001", "269"});
}

TEST_F(Failover, QrvsSearchesTheStandbyAndListsWhatThePrimaryLists) {
    ScratchDir folder;
    const fs::path qrvs = CopyProgram("QRVS", folder.Path());
    const std::vector<std::string> search = {"Saint", "Joseph,", "MI"};
    const ProcessResult onPrimary = RunProcess(qrvs, search, folder.Path());
    ASSERT_EQ(onPrimary.exitCode, 0) << onPrimary.err;
    ASSERT_NE(onPrimary.out.find("SAINT JOSEPH TWP"), std::string::npos) << onPrimary.out;
    for (const std::string& setting : {Setting({&Standby()}, "any"), Setting({&Primary(), &Standby()}, "prefer-standby"),
                                       Uri({&Primary(), &Standby()}, "prefer-standby")}) {
        SCOPED_TRACE(setting);
        UseSetting(setting);
        const ProcessResult onStandby = RunProcess(qrvs, search, folder.Path());
        EXPECT_EQ(onStandby.exitCode, 0) << onStandby.err;
        EXPECT_EQ(onStandby.out, onPrimary.out);
    }
}

TEST_F(Failover, AnEditOnTheStandbyIsRefusedWithBadFileModeSayingItIsAStandbyAndTheWindowGoesOn) {
    UseSetting(Setting({&Standby()}, "any"));
    ScratchDir folder;
    QrvnDriver window(folder.Path(), CopyProgram("QRVN", folder.Path()));
    ASSERT_TRUE(window.Started()) << window.Screen();
    const TypedRow refused{"ON THE STANDBY", "MI", "91002", "269"};
    ASSERT_TRUE(window.ClearAndType(refused)) << window.Screen();
    window.Add();
    ASSERT_TRUE(window.WaitFor(StoreMessage::BadFileMode)) << window.Screen();
    window.CloseBox();
    EXPECT_EQ(window.ShownCount(), kStartCount) << window.Screen();
    window.CloseBox();
    EXPECT_NE(Closed(window).find(std::string(StoreMessage::BadFileMode) + ": the server is read-only (a standby)"),
              std::string::npos)
        << window.Screen();
    EXPECT_EQ(CountOf(Primary(), refused.city), "0");
}

// Last: it leaves the next case, if any, a pair made anew.
TEST_F(Failover, AWindowNamingBothHostsGoesOnOnThePromotedStandbyAndItsEditLandsThere) {
    UseSetting(Setting({&Primary(), &Standby()}, "read-write"));
    ScratchDir folder;
    QrvnDriver window(folder.Path(), CopyProgram("QRVN", folder.Path()));
    ASSERT_TRUE(window.Started()) << window.Screen();
    EXPECT_EQ(window.ShownCount(), kStartCount) << window.Screen();
    window.CloseBox();
    FailOver();
    ExpectAddedAndStored(window, {"AFTER FAILOVER", "MI", "91003", "269"});
}

}  // namespace
}  // namespace qrvn::testing
