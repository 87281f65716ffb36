// The terminal layer end to end: the stand-in window program (window_demo.cpp) driven
// in tmux at 80x25.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>
#include <thread>

#include "tests/support/support.h"

namespace qrvn::forms {
namespace {

using qrvn::testing::ScratchDir;
using qrvn::testing::TmuxSession;

const std::string Demo = QRVN_WINDOW_DEMO;

bool Closed(const ScratchDir& dir) {
    std::ifstream end(dir / "demo.end");
    std::string word;
    return static_cast<bool>(end >> word) && word == "closed";
}

// Waits until the screen no longer shows text; false on timeout.
bool WaitUntilGone(TmuxSession& tmux, const std::string& text) {
    for (int tries = 0; tries < 200; ++tries) {
        if (tmux.ScreenText().find(text) == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class WindowOnTerminal : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(WindowOnTerminal, QuestionBeforeTheWindowThenKeysMenusAndDialogs) {
    std::ofstream(dir / "ask-at-start") << "";
    TmuxSession tmux(Demo, dir.Path());
    ASSERT_TRUE(tmux.WaitFor("Create Data Base File Now?"));
    EXPECT_EQ(tmux.ScreenText().find("Quorvane v1.00"), std::string::npos);  // not shown yet
    tmux.SendKeys({"Escape"});                                               // Esc does not answer
    tmux.SendKeys({"Enter"});                                                // Yes has the focus
    ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00"));
    EXPECT_EQ(tmux.Screen()[2], "        ┌[■]──────────────────── Quorvane v1.00 ──────────────────[▼][▲]┐");
    EXPECT_EQ(tmux.Screen()[3], "        │ Data  Reports  Search  Utils  Info  Quit                      │");
    EXPECT_EQ(tmux.Cursor(), std::make_pair(8, 26));  // caret in txtCity

    tmux.SendKeys({"M-n"});
    EXPECT_TRUE(tmux.WaitFor("│Next      │"));
    tmux.SendKeys({"Tab", "Tab"});
    tmux.SendText("123456");
    EXPECT_TRUE(tmux.WaitFor("│Zip Code:      │  123     │"));  // after the initial two blanks

    tmux.SendKeys({"F10", "Left", "Left", "Enter"});  // Info > Program Version
    ASSERT_TRUE(tmux.WaitFor("The Quorvane v1.0"));
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(WaitUntilGone(tmux, "The Quorvane v1.0"));

    tmux.SendKeys({"F10", "Right", "Right", "Down", "Enter"});  // Search > Zip Code
    ASSERT_TRUE(tmux.WaitFor("Find what zip code?"));
    tmux.SendText("02134");
    tmux.SendKeys({"Enter"});
    EXPECT_TRUE(tmux.WaitFor("│found 02134"));

    for (const char* endOfLoan : {"Enter", "C-c"}) {  // the terminal lent to a shell, then the window back
        tmux.SendKeys({"C-r"});
        ASSERT_TRUE(tmux.WaitFor("lent>"));
        tmux.SendKeys({endOfLoan});  // Ctrl+C interrupts the shell only
        EXPECT_TRUE(WaitUntilGone(tmux, "lent>")) << endOfLoan;
        EXPECT_TRUE(tmux.WaitFor("│found 02134")) << endOfLoan;
    }

    tmux.SendKeys({"F10", "Left", "Enter"});  // Quit > Confirm
    ASSERT_TRUE(tmux.WaitForExit());
    EXPECT_EQ(tmux.ExitStatus(), 0);
    EXPECT_TRUE(Closed(dir));
    EXPECT_EQ(tmux.ScreenText().find("Quorvane v1.00"), std::string::npos);  // the terminal is restored
}

TEST_F(WindowOnTerminal, NoToTheFirstQuestionEndsBeforeTheWindowIsShown) {
    std::ofstream(dir / "ask-at-start") << "";
    TmuxSession tmux(Demo, dir.Path());
    ASSERT_TRUE(tmux.WaitFor("Create Data Base File Now?"));
    tmux.SendKeys({"n"});
    ASSERT_TRUE(tmux.WaitForExit());
    EXPECT_EQ(tmux.ExitStatus(), 0);
    EXPECT_TRUE(Closed(dir));
}

TEST_F(WindowOnTerminal, AnErrorRestoresTheTerminalAndItsMessageIsShown) {
    TmuxSession tmux(Demo, dir.Path());
    ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00"));
    tmux.SendKeys({"C-t"});
    ASSERT_TRUE(tmux.WaitForExit());
    EXPECT_EQ(tmux.ExitStatus(), 1);
    EXPECT_TRUE(Closed(dir));
    EXPECT_TRUE(tmux.WaitFor("Demo failure"));
    EXPECT_EQ(tmux.ScreenText().find("Quorvane v1.00"), std::string::npos);
}

TEST_F(WindowOnTerminal, TerminationSignalsRestoreTheTerminalAndCloseFiles) {
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        ScratchDir run;
        TmuxSession tmux(Demo, run.Path());
        ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00"));
        int pid = 0;
        std::ifstream(run / "demo.pid") >> pid;
        ASSERT_GT(pid, 0);
        kill(pid, number);
        ASSERT_TRUE(tmux.WaitForExit());
        EXPECT_EQ(tmux.ExitStatus(), 128 + number);
        EXPECT_TRUE(Closed(run));
        EXPECT_EQ(tmux.ScreenText().find("Quorvane v1.00"), std::string::npos);
    }
}

TEST_F(WindowOnTerminal, ASmallTerminalShowsANoticeUntilItIsLargeEnough) {
    TmuxSession tmux(Demo, dir.Path());
    ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00"));
    tmux.Resize(60, 20);
    EXPECT_TRUE(tmux.WaitFor("at least 80 columns"));
    tmux.SendKeys({"M-n"});  // ignored while the window cannot be shown
    tmux.Resize(80, 25);
    ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00"));
    EXPECT_EQ(tmux.Screen()[5].find("Next"), std::string::npos);  // the status box stayed empty
}

TEST_F(WindowOnTerminal, WithoutATerminalItSaysSoAndEndsWithStatusOne) {
    const testing::ProcessResult result = testing::RunProcess(Demo, {}, dir.Path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("needs a terminal"), std::string::npos) << result.err;
    EXPECT_FALSE(Closed(dir));
}

}  // namespace
}  // namespace qrvn::forms
