// The keyboard's mode put back on every way out of a program, through a stand-in program
// (term_demo.cpp) on a real terminal (tmux): a normal end, an error, a fault, each
// signal that ends a program, Ctrl+Z and continuing; and a signal inherited as ignored
// stays ignored.

#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "term/keyboard_mode.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

const std::string Demo = QRVN_TERM_DEMO;

// Runs the stand-in's way out after prelude (shell commands); when it has ended, the
// terminal's settings land in stty.txt, and the session's exit status is the stand-in's.
std::string CommandLine(const std::string& way, const std::string& prelude = "true") {
    return prelude + "; " + Demo + " " + way + "; status=$?; stty -a > stty.txt; (exit $status)";
}

class KeyboardMode : public ::testing::Test {
protected:
    // Starts the stand-in and waits until it is in its way out with the keyboard taking
    // keys at once.
    std::unique_ptr<TmuxSession> Start(const std::string& way, const std::string& prelude = "true") {
        auto session = std::make_unique<TmuxSession>(CommandLine(way, prelude), dir.Path());
        EXPECT_TRUE(session->WaitFor("ready")) << session->ScreenText();
        EXPECT_TRUE(session->WaitForLineInput(false)) << "keys are not taken at once";
        return session;
    }

    int DemoPid() { return ProcessIdIn(dir / "demo.pid"); }

    // The stand-in has ended with status and the terminal is back in typed lines, echoed.
    void ExpectEndedRestored(TmuxSession& session, int status) {
        ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
        EXPECT_EQ(session.ExitStatus(), status) << session.ScreenText();
        std::ostringstream settings;
        settings << std::ifstream(dir / "stty.txt").rdbuf();
        EXPECT_NE(settings.str().find(" icanon"), std::string::npos) << settings.str();
        EXPECT_NE(settings.str().find(" echo "), std::string::npos) << settings.str();
    }

    ScratchDir dir;
};

TEST_F(KeyboardMode, IsPutBackByEachWayOutOfTheProgram) {
    struct Case {
        std::string way;
        std::string key;  // sent once the stand-in is ready
        int status;
    };
    const Case cases[] = {
        {"wait", "x", 0}, {"poll", "F10", 0}, {"fail", "x", 1}, {"abort", "x", 128 + SIGABRT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        auto session = Start(c.way);
        session->SendKeys({c.key});
        ExpectEndedRestored(*session, c.status);
    }
}

TEST_F(KeyboardMode, TypedLinesComeBackEchoedAfterKeysAtOnce) {
    auto session = Start("line");
    session->SendKeys({"x"});
    ASSERT_TRUE(session->WaitForLineInput(true));
    session->SendKeys({"a", "b", "c"});
    EXPECT_TRUE(session->WaitFor("abc")) << "typing is echoed";
    session->SendKeys({"Enter"});
    ExpectEndedRestored(*session, 0);
    EXPECT_TRUE(session->WaitFor("typed: abc")) << session->ScreenText();
}

TEST_F(KeyboardMode, IsPutBackByEverySignalThatEndsTheProgram) {
    for (const int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGSEGV}) {
        SCOPED_TRACE(strsignal(number));
        auto session = Start("hang");
        ASSERT_EQ(kill(DemoPid(), number), 0);
        ExpectEndedRestored(*session, 128 + number);
    }
}

TEST_F(KeyboardMode, CtrlZPutsItBackAndContinuingTakesKeysAtOnceAgain) {
    auto session = Start("wait");
    session->SendKeys({"C-z"});
    EXPECT_TRUE(session->WaitForLineInput(true)) << "stopped with keys taken at once";
    kill(-session->ShellPid(), SIGCONT);
    EXPECT_TRUE(session->WaitForLineInput(false)) << "continued in typed lines";
    session->SendKeys({"x"});
    ExpectEndedRestored(*session, 0);
}

TEST_F(KeyboardMode, ASignalInheritedAsIgnoredStaysIgnored) {
    auto session = Start("hang", "trap '' TERM");
    ASSERT_EQ(kill(DemoPid(), SIGTERM), 0);  // discarded: it is ignored
    ASSERT_EQ(kill(DemoPid(), SIGINT), 0);
    ExpectEndedRestored(*session, 128 + SIGINT);
}

// A keyboard whose terminal's other end has gone (the terminal is not this test's
// controlling terminal, so no SIGHUP comes): noted as SIGHUP where the program ends at
// its next wait, left to go on where SIGHUP is ignored; a keyboard still there, or one
// that is no terminal, has not hung up.
TEST(KeyboardModeHangUp, AKeyboardWhoseTerminalHasGoneCountsAsSighup) {
    struct Case {
        const char* how;
        term::SignalResponse response;
        bool ignored;  // SIGHUP ignored at the start
        int noted;     // the ending signal noted afterwards
    };
    const Case cases[] = {
        {"ending at the next wait", term::SignalResponse::AtNextWait, false, SIGHUP},
        {"ending at the next wait, SIGHUP ignored", term::SignalResponse::AtNextWait, true, SIGHUP},
        {"ending at once, SIGHUP ignored", term::SignalResponse::AtOnce, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        const sighandler_t before = signal(SIGHUP, c.ignored ? SIG_IGN : SIG_DFL);
        {
            term::KeyboardMode mode(slave, c.response);
            EXPECT_FALSE(mode.CheckHangUp()) << "the terminal is still there";
            EXPECT_EQ(mode.EndingSignal(), 0);
            close(master);
            EXPECT_TRUE(mode.CheckHangUp());
            EXPECT_EQ(mode.EndingSignal(), c.noted);
        }
        signal(SIGHUP, before);
        close(slave);
    }
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[1]);
    term::KeyboardMode notATerminal(pipeEnds[0], term::SignalResponse::AtNextWait);
    EXPECT_FALSE(notATerminal.CheckHangUp());
    close(pipeEnds[0]);
}

}  // namespace
}  // namespace qrvn::testing
