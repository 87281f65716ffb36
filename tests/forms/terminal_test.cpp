// The terminal layer end to end: the stand-in window program (window_demo.cpp) driven
// in tmux, at 80x25 unless a test says otherwise.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/support.h"

namespace qrvn::forms {
namespace {

using qrvn::testing::ScratchDir;
using qrvn::testing::SignalProcessIn;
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
    for (int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1}) {
        ScratchDir run;
        TmuxSession tmux(Demo, run.Path());
        ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00"));
        ASSERT_TRUE(SignalProcessIn(run / "demo.pid", number));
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

// The keys arrive as each terminal type sends them (tmux sends its own sequences, which
// the description of vt100 or linux does not name): none may reach a box as text.
TEST_F(WindowOnTerminal, KeysWorkUnderEachCommonTerminalType) {
    for (const char* type : {"xterm-256color", "screen-256color", "vt100", "vt220", "linux"}) {
        SCOPED_TRACE(type);
        ScratchDir run;
        TmuxSession tmux(std::string("TERM=") + type + " " + Demo, run.Path());
        ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00")) << tmux.ScreenText();
        tmux.SendText("ACE");
        tmux.SendKeys({"Home"});
        tmux.SendText("x");
        tmux.SendKeys({"End"});
        tmux.SendText("y");
        tmux.SendKeys({"Home", "DC", "Left", "Right", "Up", "Down"});
        EXPECT_TRUE(tmux.WaitFor("│City:          │ACEy                      │")) << tmux.ScreenText();
        tmux.SendKeys({"F10"});
        EXPECT_TRUE(tmux.WaitFor("Ctrl+A")) << tmux.ScreenText();
        tmux.SendKeys({"Escape"});
        EXPECT_TRUE(WaitUntilGone(tmux, "Ctrl+A")) << tmux.ScreenText();
        tmux.SendKeys({"F1"});
        EXPECT_TRUE(tmux.WaitFor("this list")) << tmux.ScreenText();
        tmux.SendKeys({"Escape"});
        EXPECT_TRUE(WaitUntilGone(tmux, "this list")) << tmux.ScreenText();
        tmux.SendKeys({"M-F4"});
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.ScreenText();
        EXPECT_EQ(tmux.ExitStatus(), 0);
        EXPECT_TRUE(Closed(run));
    }
}

TEST_F(WindowOnTerminal, APasteIsTypedWithoutItsControlCharactersNeverAsCommands) {
    TmuxSession tmux(Demo, dir.Path());
    ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00"));
    tmux.Paste("SAINT\x14 JO\x12SEPH\n");  // Ctrl+T fails the stand-in, Ctrl+R lends the terminal
    EXPECT_TRUE(tmux.WaitFor("│City:          │SAINT JOSEPH              │")) << tmux.ScreenText();
    tmux.SendKeys({"Tab", "Tab"});
    tmux.Paste("12345-6789");  // after its two blanks: the zip code box keeps five characters
    EXPECT_TRUE(tmux.WaitFor("│Zip Code:      │  123     │")) << tmux.ScreenText();
    tmux.SendKeys({"M-F4"});
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.ScreenText();
    EXPECT_EQ(tmux.ExitStatus(), 0);
}

TEST_F(WindowOnTerminal, ACharacterBeyondLatin1IsRefusedWithAMessage) {
    TmuxSession tmux(Demo, dir.Path());
    ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00"));
    tmux.SendText("Z\xc3\xbcrich \xe2\x82\xac");
    ASSERT_TRUE(tmux.WaitFor("U+20AC was not typed")) << tmux.ScreenText();
    tmux.SendKeys({"Enter"});
    EXPECT_TRUE(WaitUntilGone(tmux, "U+20AC")) << tmux.ScreenText();
    EXPECT_TRUE(tmux.WaitFor("│City:          │Z\xc3\xbcrich ")) << tmux.ScreenText();

    tmux.SendKeys({"F10", "Right", "Right", "Down", "Enter"});  // Search > Zip Code: the input box
    ASSERT_TRUE(tmux.WaitFor("Find what zip code?"));
    tmux.SendText("\xe2\x82\xac");
    ASSERT_TRUE(tmux.WaitFor("U+20AC was not typed")) << tmux.ScreenText();
    tmux.SendKeys({"Enter"});
    tmux.SendText("\xc3\x89");
    tmux.SendKeys({"Enter"});
    EXPECT_TRUE(tmux.WaitFor("│found \xc3\x89")) << tmux.ScreenText();
}

// Bytes that are no UTF-8 (a Latin-1 terminal's é, a sequence cut short, a stray byte)
// are refused with a message naming them, typed or pasted, and take no keys typed after
// them with them: a paste that holds one is refused whole.
TEST_F(WindowOnTerminal, BytesThatAreNoCharacterOfTheLocaleAreRefusedAndSwallowNothing) {
    struct Case {
        const char* how;
        std::vector<std::string> keys;  // for SendKeys; empty: pasted holds the input
        std::string pasted;
        const char* named;
    };
    const Case cases[] = {
        {"a stray byte", {"-H", "ff"}, "", "0xFF"},
        {"a Latin-1 letter", {"-H", "e9"}, "", "0xE9"},
        {"a sequence cut short", {"-H", "c3"}, "", "0xC3"},
        {"a letter begun, then another key", {"-H", "c3", "41"}, "", "0xC3"},
        {"a paste", {}, "X\xff" "YZ", "0xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TmuxSession tmux(Demo, dir.Path());
        ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00"));
        if (c.keys.empty()) tmux.Paste(c.pasted);
        else tmux.SendKeys(c.keys);
        const std::string message = std::string("The input ") + c.named + " was not typed";
        ASSERT_TRUE(tmux.WaitFor(message)) << tmux.ScreenText();
        tmux.SendKeys({"Enter"});
        ASSERT_TRUE(WaitUntilGone(tmux, message)) << tmux.ScreenText();
        tmux.SendText("abc");  // at once: nothing is waiting to swallow it
        EXPECT_TRUE(tmux.WaitFor("│City:          │abc                       │")) << tmux.ScreenText();
    }
}

TEST_F(WindowOnTerminal, AtEightyByTwentyFourTheWindowAndEveryBoxFit) {
    TmuxSession tmux(Demo, dir.Path(), 80, 24);
    ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00")) << tmux.ScreenText();
    EXPECT_EQ(tmux.ScreenText().find("at least"), std::string::npos);
    tmux.SendKeys({"F1"});
    ASSERT_TRUE(tmux.WaitFor("Ctrl+Z")) << tmux.ScreenText();  // the last key of the list
    const std::vector<std::string> screen = tmux.Screen();
    EXPECT_NE(screen[1].find("─ Keys ─"), std::string::npos) << tmux.ScreenText();  // the box's top line
    EXPECT_NE(screen[22].find("[  OK  ]"), std::string::npos) << tmux.ScreenText();
    EXPECT_NE(screen[23].find("└───"), std::string::npos) << tmux.ScreenText();  // its bottom line: the 24th row
}

TEST_F(WindowOnTerminal, OnASmallerTerminalTheNoticeNamesTheWaysOutAndTheyWork) {
    const std::vector<std::vector<std::string>> ways = {{"C-q"}, {"M-F4"}, {"F10", "Enter"}, {"F10", "q"}};
    for (const std::vector<std::string>& way : ways) {
        SCOPED_TRACE(way.front() + (way.size() > 1 ? " " + way.back() : ""));
        ScratchDir run;
        std::ofstream(run / "ask-at-start") << "";  // a question waits, as in the program's start
        TmuxSession tmux(Demo, run.Path(), 60, 20);
        ASSERT_TRUE(tmux.WaitFor("Alt+F4")) << tmux.ScreenText();
        EXPECT_TRUE(tmux.WaitFor("Ctrl+Q")) << tmux.ScreenText();
        tmux.SendKeys({way.front()});
        if (way.size() > 1) {
            ASSERT_TRUE(tmux.WaitFor("End the program now?")) << tmux.ScreenText();
            tmux.SendKeys({way.back()});
        }
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.ScreenText();
        EXPECT_EQ(tmux.ExitStatus(), 0);
        EXPECT_TRUE(Closed(run));
    }
}

TEST_F(WindowOnTerminal, OnASmallerTerminalASignalFromOutsideEndsTheProgramCleanly) {
    for (const int number : {SIGTERM, SIGINT}) {
        ScratchDir run;
        TmuxSession tmux(Demo, run.Path(), 60, 20);
        ASSERT_TRUE(tmux.WaitFor("Alt+F4")) << tmux.ScreenText();
        ASSERT_TRUE(SignalProcessIn(run / "demo.pid", number));
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.ScreenText();
        EXPECT_EQ(tmux.ExitStatus(), 128 + number);
        EXPECT_TRUE(Closed(run));
    }
}

TEST_F(WindowOnTerminal, ATerminalThatCannotPlaceItsCursorGetsAMessageAndNothingIsDrawn) {
    TmuxSession tmux("TERM=dumb " + Demo + " 2>err.txt", dir.Path());
    ASSERT_TRUE(tmux.WaitForExit());
    EXPECT_EQ(tmux.ExitStatus(), 1);
    std::ifstream err(dir / "err.txt");
    std::string said;
    std::getline(err, said);
    EXPECT_EQ(said, "The terminal (TERM=dumb) cannot place its cursor, which the window needs: run the program in a "
                    "terminal that can, or set TERM to the terminal's name.");
    EXPECT_EQ(tmux.ScreenText().find("Quorvane"), std::string::npos);
    EXPECT_FALSE(Closed(dir));
}

// Ctrl+Z under a shell with job control: the window gives the terminal back (typed lines,
// echoed) and stops; fg takes it up again and it is painted again.
TEST_F(WindowOnTerminal, CtrlZStopsWithTheTerminalBackAndFgPaintsTheWindowAgain) {
    TmuxSession tmux("bash -c 'set -m; " + Demo + "; echo stopped $?; stty -a > stty.txt; fg; echo ended $?'",
                     dir.Path());
    ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00"));
    tmux.SendKeys({"C-z"});
    std::string settings;
    for (int tries = 0; tries < 200 && settings.find(" echo ") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ostringstream read;
        read << std::ifstream(dir / "stty.txt").rdbuf();
        settings = read.str();
    }
    EXPECT_NE(settings.find(" icanon"), std::string::npos) << settings;
    EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
    ASSERT_TRUE(tmux.WaitFor("Quorvane v1.00")) << tmux.ScreenText();  // painted again after fg
    tmux.SendKeys({"M-n"});
    EXPECT_TRUE(tmux.WaitFor("│Next      │")) << tmux.ScreenText();
    tmux.SendKeys({"M-F4"});
    EXPECT_TRUE(tmux.WaitFor("ended 0")) << tmux.ScreenText();
    EXPECT_TRUE(Closed(dir));
}

TEST_F(WindowOnTerminal, WithoutATerminalItSaysSoAndEndsWithStatusOne) {
    const testing::ProcessResult result = testing::RunProcess(Demo, {}, dir.Path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("needs a terminal"), std::string::npos) << result.err;
    EXPECT_FALSE(Closed(dir));
}

}  // namespace
}  // namespace qrvn::forms
