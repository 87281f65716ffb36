// QRVS on a real terminal (tmux, 80x25): the page layout, the wait for a key between
// pages, and the terminal's settings put back however the program ends.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/qrvs/quick_fixture.h"

namespace qrvn::testing {
namespace {

using namespace std::chrono_literals;

// Runs QRVS, then reports whether it left the terminal without line input or echo,
// keeping QRVS's exit status as the session's. The shell outlives a Ctrl+C to QRVS.
std::string CommandLine(const std::string& arguments) {
    return "trap true INT; ./QRVS " + arguments +
           "; status=$?; stty -a | grep -qwE -- '-icanon|-echo' && echo TERMINAL LEFT RAW; (exit $status)";
}

const std::string Banner = "Quorvane Quick Search v1.0    06/15/93";
const std::string ColumnHeader = "St  --------- City ------------  Zip Code   AC";

TEST(QrvsTerminal, ShowsAPageAndWaitsForAKeyBeforeTheNext) {
    const QuickInstall install;
    TmuxSession session(CommandLine("Madison, WI"), install.Dir());
    ASSERT_TRUE(session.WaitFor("Press any key . . .")) << session.ScreenText();

    std::vector<std::string> screen = session.Screen();
    EXPECT_EQ(screen[0], Banner);
    EXPECT_EQ(screen[3], "MADISON, WI");
    EXPECT_EQ(screen[5], ColumnHeader);
    EXPECT_EQ(screen[6], "");
    for (int row = 8; row <= 22; ++row) {
        EXPECT_EQ(screen[row - 1], "WI  MADISON                      " + std::to_string(53693 + row) + "      608")
            << "row " << row;
    }
    EXPECT_EQ(screen[22], "");
    EXPECT_EQ(screen[23], "Press any key . . .");

    // Without a key the page stays; Enter is not needed for the key to count.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(session.Screen(), screen);
    EXPECT_FALSE(session.WaitForExit(0ms));
    session.SendText("x");

    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.ExitStatus(), 0);
    screen = session.Screen();
    EXPECT_EQ(screen[0], Banner);
    EXPECT_EQ(screen[3], "MADISON, WI");
    EXPECT_EQ(screen[5], ColumnHeader);
    EXPECT_EQ(screen[7], "");
    EXPECT_EQ(screen[8], "    No More Matches Found");
    EXPECT_EQ(session.ScreenText().find("53701"), std::string::npos) << "the first page was not cleared";
    EXPECT_EQ(session.ScreenText().find("TERMINAL LEFT RAW"), std::string::npos);
}

TEST(QrvsTerminal, InterruptAtThePromptPutsTheTerminalBack) {
    const QuickInstall install;
    TmuxSession session(CommandLine("Madison, WI"), install.Dir());
    ASSERT_TRUE(session.WaitFor("Press any key . . .")) << session.ScreenText();
    session.SendKeys({"C-c"});
    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.ExitStatus(), 128 + SIGINT);
    EXPECT_EQ(session.ScreenText().find("TERMINAL LEFT RAW"), std::string::npos) << session.ScreenText();
}

TEST(QrvsTerminal, StopAtThePromptPutsTheTerminalBackAndContinueWaitsForAKeyAgain) {
    const QuickInstall install;
    TmuxSession session(CommandLine("Madison, WI"), install.Dir());
    ASSERT_TRUE(session.WaitFor("Press any key . . .")) << session.ScreenText();
    ASSERT_TRUE(session.WaitForLineInput(false)) << "no single-key input while waiting";

    session.SendKeys({"C-z"});
    EXPECT_TRUE(session.WaitForLineInput(true)) << "stopped with the terminal in single-key input";
    kill(-session.ShellPid(), SIGCONT);
    EXPECT_TRUE(session.WaitForLineInput(false)) << "continued without single-key input";

    session.SendText("x");
    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.ExitStatus(), 0);
    EXPECT_EQ(session.Screen()[8], "    No More Matches Found");
}

// qrvs --check with standard error on a terminal: the rows go to their file, and a
// summary of the statuses to the terminal.
TEST(QrvsTerminal, ACheckSumsUpTheStatusesOnTheTerminal) {
    const QuickInstall install;
    std::ofstream(install.Dir() / "list.csv") << "zip,city,state\n49085,St. Joseph,MI\n49085,Athens,MI\n49085,,OH\n99999,,\n";
    TmuxSession session("./QRVS --check list.csv > checked.csv; echo status=$?", install.Dir());
    ASSERT_TRUE(session.WaitFor("status=")) << session.ScreenText();
    EXPECT_EQ(session.Screen()[0], "qrvs: 4 rows: 1 ok, 1 wrong_state, 1 wrong_city, 1 unknown_zip, 0 bad_zip");
    EXPECT_EQ(session.Screen()[1], "status=1");
}

// A terminal that says it cannot place its cursor (TERM=dumb: an editor's shell
// buffer, where a control sequence shows as litter) gets no code that clears the screen
// or places the cursor, but keeps what needs none: the wait for a key between pages,
// with its prompt, and the bell. The terminal is script(1)'s inside tmux's: its copy of
// what QRVS wrote, kept in a file, shows every byte, as tmux's screen cannot.
class DumbTerminal {
public:
    explicit DumbTerminal(const QuickInstall& install, const std::string& arguments)
        : copy_(install.Dir() / "typescript"),
          session_("TERM=dumb script -qefc './QRVS " + arguments + "' /dev/null > typescript", install.Dir()) {}

    // What QRVS has written so far, without the CR of the terminal's line ends.
    std::string Written() const {
        std::ifstream in(copy_, std::ios::binary);
        std::string shown;
        for (char c; in.get(c);) {
            if (c != '\r') shown += c;
        }
        return shown;
    }
    bool WaitForWritten(const std::string& ending) const {
        for (auto waited = 0ms; waited < 10s; waited += 50ms) {
            if (Written().ends_with(ending)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    TmuxSession& Session() { return session_; }

private:
    std::filesystem::path copy_;
    TmuxSession session_;
};

TEST(QrvsTerminal, ADumbTerminalKeepsThePromptAndTheBellWithoutCursorCodes) {
    const QuickInstall install;
    DumbTerminal terminal(install, "Madison, WI");
    const std::string firstPage = Header("MADISON, WI") + MadisonRows() + "Press any key . . .";
    ASSERT_TRUE(terminal.WaitForWritten(firstPage)) << terminal.Written();
    // Without a key the program waits; a key lets it go on.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(terminal.Written(), firstPage);
    EXPECT_FALSE(terminal.Session().WaitForExit(0ms));
    terminal.Session().SendText("x");
    ASSERT_TRUE(terminal.Session().WaitForExit()) << terminal.Written();
    EXPECT_EQ(terminal.Session().ExitStatus(), 0);
    EXPECT_EQ(terminal.Written(), firstPage + "\n" + Header("MADISON, WI") + NoMoreMatches);

    const QuickInstall missing(QuickInstall::Database::None);
    DumbTerminal bell(missing, "Madison, WI");
    ASSERT_TRUE(bell.Session().WaitForExit()) << bell.Written();
    EXPECT_EQ(bell.Written(), "\a\n" + (std::filesystem::canonical(missing.Dir()) / "QRVN.DBZ").string() +
                                  " can not be located.\n\n");
}

}  // namespace
}  // namespace qrvn::testing
