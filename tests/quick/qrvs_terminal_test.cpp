// QRVS on a real terminal (tmux, 80x25): the page layout, the wait for a key between
// pages, and the terminal's settings put back however the program ends.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "tests/quick/quick_fixture.h"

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

// A terminal that says it cannot place its cursor (TERM=dumb: an editor's shell
// buffer, where a control sequence shows as litter) gets the listing as a pipe does:
// no control code, and no wait for a key between pages. The terminal is script(1)'s,
// whose copy of what QRVS wrote shows every byte, as tmux's screen cannot.
TEST(QrvsTerminal, ADumbTerminalGetsThePlainListing) {
    const QuickInstall install;
    const char* const term = std::getenv("TERM");
    const std::string kept = term != nullptr ? term : "";
    setenv("TERM", "dumb", 1);
    const ProcessResult result = RunProcess("/usr/bin/script", {"-qec", "./QRVS Madison, WI", "/dev/null"},
                                            install.Dir(), "", 20s);
    if (term != nullptr) {
        setenv("TERM", kept.c_str(), 1);
    } else {
        unsetenv("TERM");
    }
    std::string shown;  // without the CR of the terminal's line ends
    for (const char c : result.out) {
        if (c != '\r') shown += c;
    }
    EXPECT_FALSE(result.timedOut) << shown;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(shown, Header("MADISON, WI") + MadisonRows() + NoMoreMatches);
}

}  // namespace
}  // namespace qrvn::testing
