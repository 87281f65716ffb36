// QRVN end to end: the real program in a terminal (tmux, 80x25) in a scratch folder,
// with QRVS run beside it to see what reached the database file, and stand-ins for the
// print spooler's lp.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "store/zip_table.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> Rows = {"49085|MI|SAINT JOSEPH|616", "49224|MI|ALBION|517", "10001|NY|NEW YORK|212"};

class QrvnWindowTest : public ::testing::Test {
protected:
    QrvnWindowTest() {
        CopyProgram("QRVN", dir.Path());
        CopyProgram("QRVS", dir.Path());
    }

    // Starts QRVN in the scratch folder; its process id lands in qrvn.pid.
    std::unique_ptr<TmuxSession> Start() {
        auto session = std::make_unique<TmuxSession>("sh -c 'echo $$ > qrvn.pid; exec ./QRVN'", dir.Path());
        return session;
    }

    // Waits until the window shows the caption, that is, the start-up is over.
    std::unique_ptr<TmuxSession> StartWithRows() {
        MakeZipDatabase(dir / DatabaseFileName, Rows);
        auto session = Start();
        EXPECT_TRUE(session->WaitFor("Quorvane v1.00")) << session->ScreenText();
        return session;
    }

    // What QRVS lists for "city, state".
    std::string Qrvs(const std::string& cityAndState) {
        return RunProcess(dir / "QRVS", {cityAndState}, dir.Path()).out;
    }

    // Starts QRVN with a stand-in lp first on its PATH that never ends (its process id
    // lands in lp.pid), and waits for the window.
    std::unique_ptr<TmuxSession> StartWithHangingSpooler() {
        MakeZipDatabase(dir / DatabaseFileName, Rows);
        std::filesystem::create_directory(dir / "bin");
        std::ofstream(dir / "bin" / "lp") << "#!/bin/sh\necho $$ > lp.pid\nexec sleep 1000\n";
        chmod((dir / "bin" / "lp").c_str(), 0755);
        auto session = std::make_unique<TmuxSession>("sh -c 'echo $$ > qrvn.pid; PATH=$PWD/bin:$PATH exec ./QRVN'", dir.Path());
        EXPECT_TRUE(session->WaitFor("Quorvane v1.00")) << session->ScreenText();
        return session;
    }

    // The process whose id the file holds has ended (and is not a zombie of ours).
    bool Ended(const std::string& pidFile) {
        const pid_t pid = ProcessIdIn(dir / pidFile);
        for (int tries = 0; tries < 200; ++tries) {
            if (pid > 0 && kill(pid, 0) != 0) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Types the four field boxes, the focus starting on txtCity; leaves it on txtAreaCode.
    static void TypeFields(TmuxSession& session, const std::string& city, const std::string& state,
                           const std::string& zip, const std::string& areaCode) {
        session.SendText(city);
        session.SendKeys({"Tab"});
        session.SendText(state);
        session.SendKeys({"Tab"});
        session.SendText(zip);
        session.SendKeys({"Tab"});
        session.SendText(areaCode);
    }

    static bool WaitUntilGone(TmuxSession& session, const std::string& text) {
        for (int tries = 0; tries < 200; ++tries) {
            if (session.ScreenText().find(text) == std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Sends SIGTERM to QRVN and waits for it to end with the status that signal gives.
    void EndBySigterm(TmuxSession& session) {
        ASSERT_TRUE(SignalProcessIn(dir / "qrvn.pid", SIGTERM));
        ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
        EXPECT_EQ(session.ExitStatus(), 128 + SIGTERM);
    }

    static void Quit(TmuxSession& session) {
        session.SendKeys({"F10", "Right", "Right", "Right", "Right", "Right", "Enter"});
        ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
        EXPECT_EQ(session.ExitStatus(), 0);
    }

    ScratchDir dir;
};

TEST_F(QrvnWindowTest, NoDatabaseAndNoEndsCreatingNothing) {
    auto session = Start();
    ASSERT_TRUE(session->WaitFor("Create Data Base File Now?")) << session->ScreenText();
    EXPECT_NE(session->ScreenText().find("Build Database"), std::string::npos);
    session->SendKeys({"Escape"});
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(session->ScreenText().find("Create Data Base File Now?"), std::string::npos);
    session->SendKeys({"n"});
    ASSERT_TRUE(session->WaitForExit()) << session->ScreenText();
    EXPECT_EQ(session->ExitStatus(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / DatabaseFileName));
}

// A store failure that no command handles ends the program once the terminal is back,
// with its message on standard error and exit status 1.
TEST_F(QrvnWindowTest, AnUnhandledFailureEndsWithItsMessage) {
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> makeDatabase;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"damaged file", [](const std::filesystem::path& file) { std::ofstream(file) << "not a database\n"; },
         "qrvn: QRVN.DBZ: Database needs repair"},
        {"no ZIP index", [](const std::filesystem::path& file) { MakeZipDatabase(file, Rows, false); },
         "qrvn: QRVN.DBZ: Index not found"},
    };
    for (const Case& tested : cases) {
        SCOPED_TRACE(tested.name);
        std::filesystem::remove(dir / DatabaseFileName);
        tested.makeDatabase(dir / DatabaseFileName);
        TmuxSession session("./QRVN 2> qrvn.err", dir.Path());
        ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
        EXPECT_EQ(session.ExitStatus(), 1);
        std::ifstream err(dir / "qrvn.err");
        std::string said;
        std::getline(err, said);
        EXPECT_EQ(said, tested.message);
    }
}

// The window may write the file: it brings a file of an earlier format to this one as it
// opens it, and every row is there for QRVS, which only reads, afterwards.
TEST_F(QrvnWindowTest, ADatabaseOfAnEarlierFormatOpensWithEveryRow) {
    for (const int format : {1, 2, 3}) {
        SCOPED_TRACE(format);
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dir / (std::string(DatabaseFileName) + suffix));
        std::filesystem::copy_file(EarlierFormatDatabase(format), dir / DatabaseFileName);
        auto session = Start();
        ASSERT_TRUE(session->WaitFor("00601")) << session->ScreenText();
        Quit(*session);
        EXPECT_NE(Qrvs("Anchorage, AK").find("99501"), std::string::npos);
        const std::string newYork = Qrvs("New York, NY");
        EXPECT_NE(newYork.find("10001"), std::string::npos) << newYork;
    }
}

TEST_F(QrvnWindowTest, YesRunsTheGeneratorAndShowsTheFirstRecord) {
    CopyProgram("QRVNGEN", dir.Path());
    for (int number = 1; number <= 5; ++number) CopyProgram("QRVN" + std::to_string(number) + ".DAT", dir.Path());
    auto session = Start();
    ASSERT_TRUE(session->WaitFor("Create Data Base File Now?")) << session->ScreenText();
    session->SendKeys({"y"});
    ASSERT_TRUE(session->WaitFor("Type YES")) << session->ScreenText();
    session->SendText("YES");
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitFor("HOLTSVILLE", 300s)) << session->ScreenText();
    EXPECT_NE(session->ScreenText().find("00501"), std::string::npos);
    Quit(*session);
}

// A generator that leaves no file brings the question back; one that does, the window.
TEST_F(QrvnWindowTest, TheQuestionComesBackUntilTheGeneratorLeavesAFile) {
    MakeZipDatabase(dir / "built.DBZ", Rows);
    const std::filesystem::path generator = dir / "QRVNGEN";
    std::ofstream(generator) << "#!/bin/sh\n"
                                "if [ -e tried ]; then cp built.DBZ QRVN.DBZ; else touch tried; fi\n"
                                "exit 3\n";
    chmod(generator.c_str(), 0755);
    auto session = Start();
    ASSERT_TRUE(session->WaitFor("Create Data Base File Now?")) << session->ScreenText();
    session->SendKeys({"Enter"});
    // The first question stays on the screen until the generator has the terminal, so the
    // second is looked for only once the generator has run and the window has the
    // keyboard back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(dir / "tried") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(std::filesystem::exists(dir / "tried"));
    ASSERT_TRUE(session->WaitForLineInput(false));
    ASSERT_TRUE(session->WaitFor("Create Data Base File Now?")) << session->ScreenText();
    session->SendKeys({"y"});
    ASSERT_TRUE(session->WaitFor("NEW YORK")) << session->ScreenText();
    Quit(*session);
}

// A signal that ends the window while the generator has the terminal stops the
// generator and leaves the terminal as the generator left it: its lines in place and the
// cursor after them, not back where the window started.
TEST_F(QrvnWindowTest, ASignalWhileTheGeneratorRunsLeavesItsScreenAsItWas) {
    const std::filesystem::path generator = dir / "QRVNGEN";
    std::ofstream(generator) << "#!/bin/sh\necho $$ > gen.pid\nprintf 'building\\nanswer> '\nread answer\n";
    chmod(generator.c_str(), 0755);
    auto session = Start();
    ASSERT_TRUE(session->WaitFor("Create Data Base File Now?")) << session->ScreenText();
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitFor("answer>")) << session->ScreenText();
    const std::pair<int, int> cursor = session->Cursor();
    EndBySigterm(*session);
    EXPECT_TRUE(Ended("gen.pid"));
    EXPECT_EQ(session->Cursor(), cursor);
    const std::vector<std::string> screen = session->Screen();  // Cursor() counts from 1
    EXPECT_EQ(screen[cursor.first - 2], "building");
    EXPECT_EQ(screen[cursor.first - 1], "answer>");
}

TEST_F(QrvnWindowTest, BrowseAddUpdateDeleteAreSeenByQrvsAtOnce) {
    auto session = StartWithRows();
    ASSERT_TRUE(session->WaitFor("NEW YORK")) << session->ScreenText();
    session->SendKeys({"C-n"});
    ASSERT_TRUE(session->WaitFor("SAINT JOSEPH")) << session->ScreenText();
    session->SendKeys({"M-p"});
    ASSERT_TRUE(session->WaitFor("NEW YORK")) << session->ScreenText();

    session->SendKeys({"C-c"});
    ASSERT_TRUE(WaitUntilGone(*session, "NEW YORK")) << session->ScreenText();
    TypeFields(*session, "KALAMAZOO", "MI", "49001", "269");
    session->SendKeys({"C-a"});
    for (int tries = 0; tries < 100 && Qrvs("KALAMAZOO, MI").find("49001") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(Qrvs("KALAMAZOO, MI").find("49001"), std::string::npos);

    // The added record is current: Update rewrites it.
    session->SendKeys({"Tab", "Tab", "Tab"});
    session->SendKeys({"C-c"});
    ASSERT_TRUE(WaitUntilGone(*session, "KALAMAZOO")) << session->ScreenText();
    TypeFields(*session, "PORTAGE", "MI", "49002", "269");
    session->SendKeys({"C-u", "C-b"});
    ASSERT_TRUE(session->WaitFor("ALBION")) << session->ScreenText();
    EXPECT_NE(Qrvs("PORTAGE, MI").find("49002"), std::string::npos);
    EXPECT_EQ(Qrvs("KALAMAZOO, MI").find("49001"), std::string::npos);

    // Bottom showed the highest zip code, 49224: Data > Delete > Confirm Deletion.
    session->SendKeys({"F10", "Down", "Down", "Down", "Enter", "Enter"});
    ASSERT_TRUE(session->WaitFor("EOF")) << session->ScreenText();
    EXPECT_EQ(Qrvs("ALBION, MI").find("49224"), std::string::npos);
    EXPECT_NE(Qrvs("SAINT JOSEPH, MI").find("49085"), std::string::npos);
    Quit(*session);
}

TEST_F(QrvnWindowTest, AKillRightAfterAnAddLosesNothing) {
    auto session = StartWithRows();
    session->SendKeys({"C-c"});
    ASSERT_TRUE(WaitUntilGone(*session, "NEW YORK")) << session->ScreenText();
    TypeFields(*session, "KILLTEST", "MI", "49999", "269");
    session->SendKeys({"C-a", "C-t"});  // Top shows NEW YORK only once the Add is done
    ASSERT_TRUE(session->WaitFor("NEW YORK")) << session->ScreenText();
    ASSERT_TRUE(SignalProcessIn(dir / "qrvn.pid", SIGKILL));
    ASSERT_TRUE(session->WaitForExit());
    EXPECT_NE(Qrvs("KILLTEST, MI").find("49999"), std::string::npos);
}

TEST_F(QrvnWindowTest, QuickSearchShowsTheRowOfACityAndState) {
    auto session = StartWithRows();
    session->SendKeys({"C-s"});
    ASSERT_TRUE(session->WaitFor("Enter your search as City, State")) << session->ScreenText();
    session->SendText("  saint joseph ,  mi ");
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitFor("SAINT JOSEPH")) << session->ScreenText();
    EXPECT_NE(session->ScreenText().find("49085"), std::string::npos);
    Quit(*session);
}

// The text as typed lands where the seek takes it whenever it finds a row of its own
// there: "Missouri" (no comma) on MI and "Jackson, Mississippi" on JACKSON, MI, the
// state cut to two letters, not on MO and MS by their names.
TEST_F(QrvnWindowTest, QuickSearchLandsWhereTheTextAsTypedFindsItsRow) {
    MakeZipDatabase(dir / DatabaseFileName, {"39201|MS|JACKSON|601", "49201|MI|JACKSON|517", "63101|MO|SAINT LOUIS|314"});
    auto session = Start();
    ASSERT_TRUE(session->WaitFor("39201")) << session->ScreenText();
    const std::pair<const char*, const char*> searches[] = {
        {"Missouri", "49201"}, {",MS", "39201"}, {"Jackson, Mississippi", "49201"}, {"St. Louis, Missouri", "63101"}};
    for (const auto& [typed, zip] : searches) {
        session->SendKeys({"C-s"});
        ASSERT_TRUE(session->WaitFor("Enter your search as City, State")) << session->ScreenText();
        session->SendText(typed);
        session->SendKeys({"Enter"});
        ASSERT_TRUE(WaitUntilGone(*session, "Enter your search")) << session->ScreenText();
        EXPECT_TRUE(session->WaitFor(zip)) << typed << "\n" << session->ScreenText();
    }
    Quit(*session);
}

TEST_F(QrvnWindowTest, AreaCodeSearchFindsOrSaysNotLocated) {
    auto session = StartWithRows();
    const std::vector<std::string> areaCodeItem = {"F10", "Right", "Right", "Down", "Down", "Enter"};
    session->SendKeys(areaCodeItem);
    ASSERT_TRUE(session->WaitFor("Search For Which Area Code?")) << session->ScreenText();
    session->SendText("517");
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitFor("ALBION")) << session->ScreenText();
    session->SendKeys(areaCodeItem);
    ASSERT_TRUE(session->WaitFor("Search For Which Area Code?")) << session->ScreenText();
    session->SendText("999");
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitFor("999 not located")) << session->ScreenText();
    session->SendKeys({"Enter"});
    ASSERT_TRUE(WaitUntilGone(*session, "not located")) << session->ScreenText();
    EXPECT_NE(session->ScreenText().find("ALBION"), std::string::npos);
    Quit(*session);
}

// A spooler that never takes the report: the window goes on (a box says what it waits
// for, keys are read, a resize paints it again), and after 30 seconds lp is stopped and
// the report-not-printed box shown.
TEST_F(QrvnWindowTest, ASpoolerThatHangsIsStoppedAfterThirtySecondsAndTheWindowLivesOn) {
    auto session = StartWithHangingSpooler();
    const auto asked = std::chrono::steady_clock::now();
    session->SendKeys({"C-r"});
    ASSERT_TRUE(session->WaitFor("Waiting for the print spooler")) << session->ScreenText();
    session->Resize(100, 30);
    EXPECT_TRUE(session->WaitFor("│ Data  Reports  Search  Utils  Info  Quit")) << session->ScreenText();
    session->SendText("x");  // taken by the waiting box, typed nowhere
    session->Resize(80, 25);
    ASSERT_TRUE(session->WaitFor("The report was not printed", 60s)) << session->ScreenText();
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 29s);
    EXPECT_TRUE(Ended("lp.pid"));
    EXPECT_NE(session->ScreenText().find("│City:          │NEW YORK "), std::string::npos) << session->ScreenText();
    session->SendKeys({"Enter"});
    ASSERT_TRUE(WaitUntilGone(*session, "not printed")) << session->ScreenText();
    Quit(*session);
}

TEST_F(QrvnWindowTest, WhileTheSpoolerHangsCancelAndSigtermEndTheWait) {
    auto session = StartWithHangingSpooler();
    session->SendKeys({"C-r"});
    ASSERT_TRUE(session->WaitFor("Waiting for the print spooler")) << session->ScreenText();
    session->SendKeys({"Escape"});  // Cancel
    ASSERT_TRUE(session->WaitFor("The report was not printed")) << session->ScreenText();
    EXPECT_TRUE(Ended("lp.pid"));
    session->SendKeys({"Enter"});
    ASSERT_TRUE(WaitUntilGone(*session, "not printed")) << session->ScreenText();

    session->SendKeys({"C-r"});
    ASSERT_TRUE(session->WaitFor("Waiting for the print spooler")) << session->ScreenText();
    EndBySigterm(*session);
    EXPECT_TRUE(Ended("lp.pid"));
    EXPECT_EQ(session->ScreenText().find("Quorvane v1.00"), std::string::npos);  // the terminal is restored
}

// A city typed in UTF-8 is stored in the database's Latin-1 and found again by QRVS.
TEST_F(QrvnWindowTest, AUtf8CityAddedInTheWindowIsFoundByQrvs) {
    auto session = StartWithRows();
    session->SendKeys({"C-c"});
    ASSERT_TRUE(WaitUntilGone(*session, "NEW YORK")) << session->ScreenText();
    TypeFields(*session, "CA\xc3\x91ON CITY", "CO", "81212", "719");
    session->SendKeys({"C-a", "C-t"});
    ASSERT_TRUE(session->WaitFor("NEW YORK")) << session->ScreenText();
    const ProcessResult found = [&] {
        setenv("LC_ALL", "C.UTF-8", 1);
        ProcessResult result = RunProcess(dir / "QRVS", {"Ca\xc3\xb1on City, co"}, dir.Path());
        unsetenv("LC_ALL");
        return result;
    }();
    EXPECT_NE(found.out.find("CO  CA\xc3\x91ON CITY                   81212      719"), std::string::npos) << found.out;
    session->SendKeys({"C-s"});
    ASSERT_TRUE(session->WaitFor("Enter your search as City, State")) << session->ScreenText();
    session->SendText("ca\xc3\xb1on city, co");
    session->SendKeys({"Enter"});
    EXPECT_TRUE(session->WaitFor("│City:          │CA\xc3\x91ON CITY ")) << session->ScreenText();
    Quit(*session);
}

// Ctrl+A and Ctrl+U in the middle of a paste neither add nor store a row.
TEST_F(QrvnWindowTest, APastedCtrlAOrCtrlUIsNoCommand) {
    auto session = StartWithRows();
    session->SendKeys({"Home"});
    session->Paste("KALA\x01MAZOO\x15 ");
    ASSERT_TRUE(session->WaitFor("│City:          │KALAMAZOO NEW YORK ")) << session->ScreenText();
    EXPECT_EQ(Qrvs("KALAMAZOO, ").find("KALAMAZOO "), std::string::npos);  // no row added
    EXPECT_NE(Qrvs("NEW YORK, NY").find("10001"), std::string::npos);       // none updated
    Quit(*session);
}

// A paste that holds an end mark of its own, followed by F10, Down, Down, Down, Enter,
// Enter (Data > Delete > Confirm Deletion) as the terminal sends them: all of it text,
// no menu opened, no row deleted; keys typed after it count again.
TEST_F(QrvnWindowTest, APasteHoldingAnEndMarkOfItsOwnTypesNothingButText) {
    auto session = StartWithRows();
    session->SendKeys({"Home"});
    session->Paste("a\x1b[201~\x1b[21~\x1b[B\x1b[B\x1b[B\r\rb");
    ASSERT_TRUE(session->WaitFor("│City:          │a")) << session->ScreenText();
    const std::string screen = session->ScreenText();
    EXPECT_NE(screen.find("bNEW YORK "), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Record Count"), std::string::npos) << screen;  // no menu open
    EXPECT_NE(screen.find("│Zip Code:      │10001"), std::string::npos) << screen;
    EXPECT_NE(Qrvs("NEW YORK, NY").find("10001"), std::string::npos);  // not deleted
    session->SendKeys({"F10"});
    EXPECT_TRUE(session->WaitFor("Record Count")) << session->ScreenText();
    session->SendKeys({"F10"});
    Quit(*session);
}

TEST_F(QrvnWindowTest, RecordCountBox) {
    auto session = StartWithRows();
    session->SendKeys({"F10", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(session->WaitFor("Database Record Count")) << session->ScreenText();
    EXPECT_NE(session->ScreenText().find(" 3 records"), std::string::npos);
    session->SendKeys({"Enter"});
    ASSERT_TRUE(WaitUntilGone(*session, "Database Record Count")) << session->ScreenText();
    Quit(*session);
}

}  // namespace
}  // namespace qrvn::testing
