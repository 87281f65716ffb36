// QRVNGEN on a terminal (tmux, 80x25): the screens, the cursor, and the quit prompt.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "store/zip_table.h"
#include "tests/qrvngen/gen_files.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn {
namespace {

using testing::NumberedRows;
using testing::ScratchDir;
using testing::TmuxSession;

const std::string YesPrompt = "Type YES in capital letters to run this program. ";

// Runs QRVNGEN from dir on a terminal; when it has ended, the terminal's settings are
// written to the file stty.txt there, and the session's exit status is QRVNGEN's.
std::string GeneratorCommandLine(const ScratchDir& dir) {
    return testing::CopyProgram("QRVNGEN", dir.Path()).string() + "; status=$?; stty -a >stty.txt; (exit $status)";
}

// Whether the terminal was left as it was at the start: typed lines, echoed.
void ExpectTerminalRestored(const ScratchDir& dir) {
    const std::string settings = testing::FileBytes(dir / "stty.txt");
    EXPECT_NE(settings.find(" icanon"), std::string::npos) << settings;
    EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
}

TEST(GeneratorScreen, ShowsEveryScreenTextInItsPlace) {
    ScratchDir dir;
    testing::WriteImportFiles(dir.Path(), {NumberedRows(0, 4), NumberedRows(4, 2), {}, NumberedRows(6, 1), NumberedRows(7, 3)});
    TmuxSession session(GeneratorCommandLine(dir), dir.Path());
    ASSERT_TRUE(session.WaitFor("Type YES")) << session.ScreenText();
    std::vector<std::string> expected(25);
    expected[0] = "Quorvane Database Generation Utility v1.0  06/14/93";
    expected[2] = "Only run this program to initially create the Quorvane zip code database.";
    expected[4] = "Type YES in capital letters to run this program.";
    EXPECT_EQ(session.Screen(), expected);
    EXPECT_EQ(session.Cursor(), std::make_pair(5, static_cast<int>(YesPrompt.size()) + 1));

    session.SendText("  YES ");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.ExitStatus(), 0);
    expected.assign(25, "");
    expected[0] = "Generating the Database - Please Wait . . .";
    expected[2] = "    Importing:  QRVN5.DAT";
    expected[4] = "    Flushing buffers . . .";  // written over the last count
    expected[6] = "    Generating Zip Index ......... 1 of 3";
    expected[7] = "    Generating State Index ....... 2 of 3";
    expected[8] = "    Generating Area Code Index ... 3 of 3";
    expected[13] = "    Flushing Buffers ... Please wait . . .";
    expected[15] = "    -- End --";
    EXPECT_EQ(session.Screen(), expected);
    EXPECT_EQ(session.Cursor(), std::make_pair(23, 1));
    ExpectTerminalRestored(dir);
}

// The count on row 5 while the import runs.
std::string CountShown(TmuxSession& session) { return session.Screen()[4]; }

// Waits for the quit prompt: "Quit?  " alone on row 23, the cursor after it.
void ExpectQuitPrompt(TmuxSession& session) {
    ASSERT_TRUE(session.WaitFor("Quit?")) << session.ScreenText();
    EXPECT_EQ(session.Screen()[22], "Quit?");
    EXPECT_EQ(session.Cursor(), std::make_pair(23, 8));
}

const std::string OldRow = "99999|ZZ|OLD ROW|999";
const std::vector<std::string> OldRecords = {testing::RecordOf(OldRow).Bytes()};

TEST(GeneratorScreen, AKeyPressAsksToQuitAndAYesAnswerEndsTheImportLeavingTheDatabaseAsItWas) {
    // Enough rows for an import of some seconds, so that keys arrive while it runs.
    constexpr int RowsPerFile = 400000;
    ScratchDir dir;
    std::vector<std::vector<std::string>> files;
    for (int i = 0; i < 5; ++i) files.push_back(NumberedRows(i * RowsPerFile, RowsPerFile));
    testing::WriteImportFiles(dir.Path(), files);
    testing::MakeZipDatabase(dir / DatabaseFileName, {OldRow});
    TmuxSession session(GeneratorCommandLine(dir), dir.Path());
    ASSERT_TRUE(session.WaitFor("Type YES")) << session.ScreenText();
    session.SendText("YES");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor("Processing:")) << session.ScreenText();

    // The key is taken: a "y" that asks is not part of the answer, so Enter goes on.
    session.SendText("y");
    ExpectQuitPrompt(session);
    const std::string paused = CountShown(session);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(CountShown(session), paused) << "the import waits for the answer";
    session.SendKeys({"Enter"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CountShown(session) == paused && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(CountShown(session), paused) << "the import goes on";
    EXPECT_EQ(session.Screen()[22], "") << "30 blanks erase the prompt and the answer";

    session.SendText("n");
    ExpectQuitPrompt(session);
    session.SendText("no way");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.ExitStatus(), 0);
    EXPECT_EQ(session.Cursor(), std::make_pair(23, 1));
    EXPECT_EQ(session.Screen()[22], "Quit?  no way");
    ExpectTerminalRestored(dir);

    // A quit ends the build before it is put in place: the database is as it was.
    EXPECT_EQ(testing::RecordsInOrder(dir / DatabaseFileName, "ZIP"), OldRecords);
}

}  // namespace
}  // namespace qrvn
