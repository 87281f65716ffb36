// The three programs, unchanged, on the server: QRVNGEN builds the table there, QRVS
// lists byte for byte what it lists from the file, two QRVN windows edit the same table
// through two connections, a server stopped in the middle of an edit, and roles without
// the right to read or to write.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/faults/qrvn_driver.h"
#include "tests/faults/shipped_files.h"
#include "tests/faults/table_check.h"
#include "tests/server/reshaping_proxy.h"
#include "tests/server/server_test.h"
#include "tests/server/statement_log.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::vector<std::string> StartRows = {
    "00501|NY|HOLTSVILLE|631", "01001|MA|AGAWAM|413",     "02108|MA|BOSTON|617",       "10001|NY|NEW YORK|212",
    "20001|DC|WASHINGTON|202", "30301|GA|ATLANTA|404",    "49085|MI|SAINT JOSEPH|269", "60601|IL|CHICAGO|312",
    "73301|TX|AUSTIN|512",     "90001|CA|LOS ANGELES|323"};

std::vector<std::string> Records(const std::vector<std::string>& rows) {
    std::vector<std::string> records;
    for (const std::string& row : rows) records.push_back(Record(row));
    return records;
}

// QRVN_DATABASE set to value while the object lives (ServerTest has always set it).
class SettingScope {
public:
    explicit SettingScope(const std::string& value) : previous_(std::getenv("QRVN_DATABASE")) {
        ::setenv("QRVN_DATABASE", value.c_str(), 1);
    }
    ~SettingScope() { ::setenv("QRVN_DATABASE", previous_.c_str(), 1); }

private:
    std::string previous_;
};

// The window's screen as one line: a message that names the server may wrap at the
// 80th column.
std::string Unwrapped(QrvnDriver& window) {
    std::string screen = window.Screen();
    std::erase(screen, '\n');
    return screen;
}

// Waits until done() holds; false after 20 seconds.
template <typename Condition>
bool Eventually(Condition done) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Waits until the window's screen shows text.
bool Shows(QrvnDriver& window, const std::string& text) {
    return Eventually([&] { return Unwrapped(window).find(text) != std::string::npos; });
}

// The QRVS searches compared: found rows, a prefix, a multi-page listing to the end of
// the table, nothing found.
const std::vector<std::vector<std::string>> Searches = {
    {"Athens,", "MI"}, {"Saint", "Joseph,", "MI"}, {"a,", "ny"}, {",", "WY"}, {"Nowhere,", "ZZ"}};

struct Build {
    ProcessResult generator;
    std::vector<ProcessResult> searches;
    TableContents table;
};

// QRVNGEN run in dir to the end, then QRVS's searches, then the table as the store reads it.
Build BuildAndSearch(const fs::path& dir) {
    CopyGenerator(dir);
    CopyProgram("QRVS", dir);
    Build build{RunProcess(dir / "QRVNGEN", {}, dir, "YES\n", 600s), {}, {}};
    for (const std::vector<std::string>& search : Searches) {
        build.searches.push_back(RunProcess(dir / "QRVS", search, dir, std::string(100, '\n')));
    }
    build.table = ReadTable(dir / DatabaseFileName);
    return build;
}

class ServerPrograms : public ServerTest {};

TEST_F(ServerPrograms, QrvngenBuildsTheSameTableOnTheServerAndQrvsListsTheSameBytes) {
    ScratchDir fileFolder;
    Build file;
    {
        const SettingScope embedded("");
        file = BuildAndSearch(fileFolder.Path());
    }
    ScratchDir serverFolder;
    const Build server = BuildAndSearch(serverFolder.Path());
    EXPECT_FALSE(fs::exists(serverFolder / DatabaseFileName)) << "the server's build left a file";

    EXPECT_EQ(server.generator.exitCode, 0) << server.generator.err;
    EXPECT_EQ(server.generator.out, file.generator.out);
    ASSERT_EQ(server.table.failure, "");
    EXPECT_EQ(server.table.indexes, 3);
    EXPECT_EQ(server.table.indexProblem, "");
    EXPECT_GT(server.table.records.size(), 40000u);
    EXPECT_EQ(Sorted(server.table.records), Sorted(file.table.records));
    for (std::size_t i = 0; i < Searches.size(); ++i) {
        SCOPED_TRACE(Searches[i][0]);
        EXPECT_EQ(server.searches[i].exitCode, 0) << server.searches[i].err;
        EXPECT_EQ(server.searches[i].out, file.searches[i].out);
    }
}

TEST_F(ServerPrograms, TwoWindowsEditTheSameTableThroughTwoConnections) {
    MakeTable(StartRows);
    ScratchDir folder;
    const fs::path program = CopyProgram("QRVN", folder.Path());
    QrvnDriver first(folder.Path(), program);
    QrvnDriver second(folder.Path(), program);
    ASSERT_TRUE(first.Started()) << first.Screen();
    ASSERT_TRUE(second.Started()) << second.Screen();
    std::vector<std::string> expected = Records(StartRows);
    // The count each window shows after an edit, from the server, with the other's edits.
    // A window's count box comes only once its own earlier keys are done, so each window
    // shows one first; only then are both counted, and neither counts before the other's
    // edit is stored.
    const auto bothShow = [&](long count) {
        for (QrvnDriver* window : {&first, &second}) {
            window->ShownCount();
            window->CloseBox();
        }
        for (QrvnDriver* window : {&first, &second}) {
            EXPECT_EQ(window->ShownCount(), count) << window->Screen();
            window->CloseBox();
        }
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string n = std::to_string(round);
        const TypedRow added{"FIRST " + n, "MI", "9100" + n, "269"};
        const TypedRow updated{"FIRST CHANGED " + n, "WI", "9200" + n, "608"};
        const TypedRow passing{"SECOND " + n, "NY", "9300" + n, "212"};
        ASSERT_TRUE(first.ClearAndType(added)) << first.Screen();
        first.Add();
        ASSERT_TRUE(second.ClearAndType(passing)) << second.Screen();
        second.Add();
        bothShow(static_cast<long>(expected.size()) + 2);
        ASSERT_TRUE(first.ClearAndType(updated)) << first.Screen();
        first.Update();
        second.Delete();
        expected.push_back(updated.Record());
        bothShow(static_cast<long>(expected.size()));
    }
    const TableContents table = ReadTable(DatabaseFileName);
    ASSERT_EQ(table.failure, "");
    EXPECT_EQ(table.indexProblem, "");
    EXPECT_EQ(Sorted(table.records), Sorted(expected));
}

TEST_F(ServerPrograms, AServerStoppedInTheMiddleOfAnEditEndsTheWindowWithItsMessageAndKeepsWhatItShowedDone) {
    TestCluster own;  // stopped by this test alone
    const SettingScope onOwn(own.Address().Setting());
    MakeTable(StartRows);
    ScratchDir folder;
    QrvnDriver window(folder.Path(), CopyProgram("QRVN", folder.Path()));
    ASSERT_TRUE(window.Started()) << window.Screen();
    const TypedRow done{"ACKNOWLEDGED", "MI", "91001", "269"};
    ASSERT_TRUE(window.ClearAndType(done)) << window.Screen();
    window.Add();
    ASSERT_EQ(window.ShownCount(), static_cast<long>(StartRows.size()) + 1) << window.Screen();
    window.CloseBox();
    own.Stop();
    ASSERT_TRUE(window.ClearAndType({"NEVER STORED", "MI", "91002", "269"})) << window.Screen();
    window.Add();
    EXPECT_EQ(window.ExitStatus(), 1) << window.Screen();
    EXPECT_NE(Unwrapped(window).find(StoreMessage::BadFileNameOrNumber), std::string::npos) << window.Screen();
    own.Start();
    std::vector<std::string> expected = Records(StartRows);
    expected.push_back(done.Record());
    const TableContents table = ReadTable(DatabaseFileName);
    ASSERT_EQ(table.failure, "");
    EXPECT_EQ(Sorted(table.records), Sorted(expected));
}

TEST_F(ServerPrograms, ARoleThatMayNotReadGetsQrvsMessageAndOneThatMayNotWriteSearchesButCannotEdit) {
    MakeTable(StartRows);
    ScratchDir folder;
    const fs::path qrvs = CopyProgram("QRVS", folder.Path());
    const ProcessResult asOwner = RunProcess(qrvs, {"Saint", "Joseph,", "MI"}, folder.Path());

    UseRole(MakeRole("outsider", "GRANT USAGE ON SCHEMA {s} TO {r}"));
    const ProcessResult outsider = RunProcess(qrvs, {"Saint", "Joseph,", "MI"}, folder.Path());
    EXPECT_EQ(outsider.exitCode, 1);
    EXPECT_NE(outsider.err.find(StoreMessage::BadFileNameOrNumber), std::string::npos) << outsider.err;

    UseRole(MakeRole("searcher", "GRANT USAGE ON SCHEMA {s} TO {r}; GRANT SELECT ON {t} TO {r}"));
    const ProcessResult searcher = RunProcess(qrvs, {"Saint", "Joseph,", "MI"}, folder.Path());
    EXPECT_EQ(searcher.exitCode, 0) << searcher.err;
    EXPECT_EQ(searcher.out, asOwner.out);

    QrvnDriver window(folder.Path(), CopyProgram("QRVN", folder.Path()));
    ASSERT_TRUE(window.Started()) << window.Screen();
    ASSERT_TRUE(window.ClearAndType({"REFUSED", "MI", "91003", "269"})) << window.Screen();
    // As with a file it may not write: the store's message for each refused write, and
    // once it is closed the window as it was, ready for the next command.
    for (const auto& [name, command] : {std::pair<const char*, void (QrvnDriver::*)()>{"Add", &QrvnDriver::Add},
                                        {"Update", &QrvnDriver::Update},
                                        {"Delete", &QrvnDriver::Delete}}) {
        SCOPED_TRACE(name);
        const std::string before = window.Screen();
        (window.*command)();
        ASSERT_TRUE(Shows(window, StoreMessage::BadFileMode)) << window.Screen();
        window.CloseBox();
        EXPECT_TRUE(Eventually([&] { return window.Screen() == before; })) << window.Screen() << "\nwas\n" << before;
    }
    EXPECT_EQ(window.ShownCount(), static_cast<long>(StartRows.size())) << window.Screen();
    EXPECT_EQ(Admin("SELECT count(*) FROM {t}"), std::to_string(StartRows.size()));
    EXPECT_EQ(Admin("SELECT count(*) FROM {t} WHERE \"City\" = 'REFUSED'"), "0");
}

TEST_F(ServerPrograms, QrvngenRefusedWhileAWindowHasTheTableOpenNamesTheWindowsSession) {
    MakeTable(StartRows);
    ScratchDir folder;
    QrvnDriver window(folder.Path(), CopyProgram("QRVN", folder.Path()));
    ASSERT_TRUE(window.Started()) << window.Screen();
    CopyGenerator(folder.Path());
    const ProcessResult generator = RunProcess(folder / "QRVNGEN", {}, folder.Path(), "YES\n", 120s);
    EXPECT_EQ(generator.exitCode, 1);
    EXPECT_NE(generator.err.find(": Database in use by another program: a program of role \"" +
                                 std::string(ClusterSuperuser) + "\" (server process "),
              std::string::npos)
        << generator.err;
    EXPECT_NE(generator.err.find(") has the table open\n"), std::string::npos) << generator.err;
    EXPECT_EQ(Admin("SELECT count(*) FROM {t}"), std::to_string(StartRows.size()));
}

// Rows that plain SQL writes get their keys from the server: QRVS lists them in their
// place, in whatever case and with whatever trailing blanks they were written, at once.
// A search from its connection to its end asks the server four times: the session's
// settings with a look at the table, the in-use mark with the snapshot's beginning, the
// rows, the end of both.
TEST_F(ServerPrograms, AQrvsSearchAsksTheServerAtMostFourTimes) {
    TestCluster own;
    const SettingScope onOwn(own.Address().Setting());
    MakeTable(StartRows);
    StatementLog log(own.Address());
    ScratchDir folder;
    CopyProgram("QRVS", folder.Path());
    const std::vector<std::vector<std::string>> searches = {{"Saint", "Joseph,", "MI"}, {"--zip", "49085"}};
    for (const std::vector<std::string>& search : searches) {
        SCOPED_TRACE(search[0]);
        log.Mark();
        const ProcessResult run = RunProcess(folder / "QRVS", search, folder.Path(), std::string(100, '\n'));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("SAINT JOSEPH"), std::string::npos) << run.out;
        EXPECT_LE(log.RoundTrips(), 4) << log.Logged();
    }
}

TEST_F(ServerPrograms, QrvsListsRowsThatPlainSqlInsertsUpdatesAndDeletesInTheirPlace) {
    MakeTable(StartRows);
    ScratchDir folder;
    const fs::path qrvs = CopyProgram("QRVS", folder.Path());
    const auto michigan = [&] {
        const ProcessResult listed = RunProcess(qrvs, {"--state", "MI", "--format=tsv", "--no-header"}, folder.Path());
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        return listed.out;
    };
    Admin("INSERT INTO {t} (\"ZipCode\", \"State\", \"City\", \"AreaCode\") "
          "VALUES ('48901', 'mi', 'lansing', '517'), ('49001', 'MI', 'Kalamazoo   ', '269')");
    EXPECT_EQ(michigan(), "49001\tMI\tKalamazoo\t269\n48901\tmi\tlansing\t517\n49085\tMI\tSAINT JOSEPH\t269\n");
    Admin("UPDATE {t} SET \"City\" = 'Ann Arbor' WHERE \"City\" = 'lansing'");
    Admin("DELETE FROM {t} WHERE \"ZipCode\" = '49001'");
    EXPECT_EQ(michigan(), "48901\tmi\tAnn Arbor\t517\n49085\tMI\tSAINT JOSEPH\t269\n");
}

// The window finds a row that plain SQL inserted in its place: the first by zip code.
TEST_F(ServerPrograms, TheWindowShowsARowThatPlainSqlInsertedInItsPlace) {
    MakeTable(StartRows);
    Admin("INSERT INTO {t} (\"ZipCode\", \"State\", \"City\", \"AreaCode\") VALUES ('00100', 'NY', 'PLAIN SQL', '631')");
    ScratchDir folder;
    QrvnDriver window(folder.Path(), CopyProgram("QRVN", folder.Path()));
    ASSERT_TRUE(window.Started()) << window.Screen();
    EXPECT_TRUE(window.WaitFor("PLAIN SQL")) << window.Screen();
    EXPECT_EQ(window.Screen().find("HOLTSVILLE"), std::string::npos) << window.Screen();
}

TEST_F(ServerPrograms, QrvsRefusesATableWithATriggerAndAServerAnsweringWrongShapesSayingWhy) {
    MakeTable(StartRows);
    ScratchDir folder;
    const fs::path qrvs = CopyProgram("QRVS", folder.Path());
    const std::vector<std::string> lookup = {"--zip", "49085"};
    Admin("CREATE TABLE {s}.ran (what text); "
          "CREATE FUNCTION {s}.audit() RETURNS trigger LANGUAGE plpgsql AS "
          "$$BEGIN INSERT INTO {s}.ran VALUES ('audit'); RETURN NEW; END$$; "
          "CREATE TRIGGER audit BEFORE INSERT OR UPDATE ON {t} FOR EACH ROW EXECUTE FUNCTION {s}.audit()");
    const ProcessResult planted = RunProcess(qrvs, lookup, folder.Path());
    EXPECT_EQ(planted.exitCode, 1);
    EXPECT_EQ(planted.out, "");
    EXPECT_TRUE(planted.err.starts_with("qrvs: ")) << planted.err;
    EXPECT_TRUE(planted.err.ends_with(": Database needs repair: the table \"QorvInfo\" has a trigger \"audit\"\n"))
        << planted.err;

    Admin("DROP TRIGGER audit ON {t}");
    const std::string direct = Schema().Setting();
    for (const int columns : {2, 4, 6}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        const ReshapingProxy server(Cluster(), "row:id", columns);
        const SettingScope through(server.Through(direct));
        const ProcessResult reshaped = RunProcess(qrvs, lookup, folder.Path());
        EXPECT_EQ(reshaped.exitCode, 1) << reshaped.err;
        EXPECT_NE(reshaped.err.find(": Database needs repair: the server answered with " + std::to_string(columns) +
                                    " columns where 5 were asked for"),
                  std::string::npos)
            << reshaped.err;
    }
    const ProcessResult healthy = RunProcess(qrvs, lookup, folder.Path());
    EXPECT_EQ(healthy.exitCode, 0) << healthy.err;
    EXPECT_NE(healthy.out.find("SAINT JOSEPH"), std::string::npos) << healthy.out;
}

}  // namespace
}  // namespace qrvn::testing
