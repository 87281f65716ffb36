// A terminal that goes away under a program (a closed terminal emulator, a dropped
// connection): every program ends, as on SIGHUP, within moments and without spinning,
// also when no SIGHUP reaches it because it runs in a session of its own (su -c,
// setsid) and the terminal is not its controlling terminal; an edit acknowledged
// before stays in the database.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/pseudo_terminal.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

using namespace std::chrono_literals;

// How long a program may take to end after its terminal went, and the processor time
// it may use in all (a program that spins on the dead terminal uses it all).
constexpr auto EndWithin = 10s;
constexpr auto CpuAtMost = 3000ms;

// Four pages of "SAINT, MI" for QRVS, and a first row for the window.
std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < 60; ++i) rows.push_back(std::to_string(48100 + i) + "|MI|SAINT CITY " + std::to_string(i) + "|269");
    return rows;
}

// Whether the process runs (it is no zombie left for a parent that is gone).
bool Runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t state = line.rfind(") ");
    return state != std::string::npos && line.compare(state + 2, 1, "Z") != 0;
}

class HangUp : public ::testing::Test {
protected:
    HangUp() {
        for (const char* program : {"QRVN", "QRVS", "QRVNGEN"}) CopyProgram(program, dir.Path());
        MakeZipDatabase(dir / DatabaseFileName, Rows());
    }

    std::string Qrvs(const std::string& cityAndState) { return RunProcess(dir / "QRVS", {cityAndState}, dir.Path()).out; }

    ScratchDir dir;
};

TEST_F(HangUp, EveryProgramEndsWhenItsTerminalGoes) {
    struct Case {
        const char* how;
        const char* program;
        std::vector<std::string> args;
        const char* waiting;  // what the program shows once it waits for the user
        Controlling controlling;
        bool ignoreHangUp;
        int status;
    };
    const Case cases[] = {
        {"the window in a session of its own", "QRVN", {}, "Quorvane v1.00", Controlling::No, false, 128 + SIGHUP},
        {"the window, SIGHUP ignored", "QRVN", {}, "Quorvane v1.00", Controlling::No, true, 128 + SIGHUP},
        {"the window on its controlling terminal", "QRVN", {}, "Quorvane v1.00", Controlling::Yes, false, 128 + SIGHUP},
        {"the generator asking for YES in a session of its own", "QRVNGEN", {}, "Type YES", Controlling::No, false,
         128 + SIGHUP},
        {"the generator asking for YES on its controlling terminal", "QRVNGEN", {}, "Type YES", Controlling::Yes, false,
         128 + SIGHUP},
        // nohup's choice: the answer is the end of input, no YES; its texts could not be
        // written
        {"the generator asking for YES, SIGHUP ignored", "QRVNGEN", {}, "Type YES", Controlling::No, true, 1},
        {"a page of the quick search", "QRVS", {"SAINT, MI"}, "Press any key", Controlling::Yes, false, 128 + SIGHUP},
        // nohup's choice: no key waits, the pages go out to the terminal that has gone
        {"a page of the quick search, SIGHUP ignored", "QRVS", {"SAINT, MI"}, "Press any key", Controlling::Yes, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        PseudoTerminal terminal(dir / c.program, c.args, dir.Path(), c.controlling, c.ignoreHangUp);
        ASSERT_TRUE(terminal.WaitFor(c.waiting)) << c.program << " never asked";
        std::this_thread::sleep_for(200ms);  // in its wait
        terminal.Close();
        const std::optional<PseudoTerminal::End> end = terminal.WaitForEnd(EndWithin);
        ASSERT_TRUE(end.has_value()) << c.program << " still runs";
        EXPECT_EQ(end->status, c.status);
        EXPECT_LT(end->cpu, CpuAtMost);
        EXPECT_NE(Qrvs("SAINT CITY 59, MI").find("48159"), std::string::npos);  // the database still answers
    }
}

TEST_F(HangUp, AnEditTheWindowAcknowledgedStaysWhenTheTerminalGoes) {
    PseudoTerminal terminal(dir / "QRVN", {}, dir.Path(), Controlling::No);
    ASSERT_TRUE(terminal.WaitFor("Quorvane v1.00"));
    terminal.Send("\x03");  // Ctrl+C: Clear Form
    std::this_thread::sleep_for(200ms);
    terminal.Send("HANGUP\tMI\t49001\t269\x01");  // the four boxes, then Ctrl+A: Add
    for (int tries = 0; tries < 200 && Qrvs("HANGUP, MI").find("49001") == std::string::npos; ++tries) {
        terminal.WaitFor("never shown", 50ms);  // keeps reading what the window writes
    }
    ASSERT_NE(Qrvs("HANGUP, MI").find("49001"), std::string::npos) << "the Add was not acknowledged";
    terminal.Close();
    const std::optional<PseudoTerminal::End> end = terminal.WaitForEnd(EndWithin);
    ASSERT_TRUE(end.has_value()) << "QRVN still runs";
    EXPECT_EQ(end->status, 128 + SIGHUP);
    EXPECT_NE(Qrvs("HANGUP, MI").find("49001"), std::string::npos);
    EXPECT_NE(Qrvs("SAINT CITY 59, MI").find("48159"), std::string::npos);
}

// As su -c starts it: setsid gives the window a session of its own, so that closing the
// tmux session (which hangs up the terminal and signals the pane's process group) sends
// it no SIGHUP.
TEST_F(HangUp, TheWindowInASessionOfItsOwnEndsWhenTmuxClosesItsTerminal) {
    auto tmux = std::make_unique<TmuxSession>("setsid -w sh -c 'echo $$ > qrvn.pid; exec ./QRVN'", dir.Path());
    ASSERT_TRUE(tmux->WaitFor("Quorvane v1.00")) << tmux->ScreenText();
    const pid_t pid = ProcessIdIn(dir / "qrvn.pid");
    ASSERT_GT(pid, 0);
    tmux.reset();  // the tmux server goes, and with it the terminal
    const auto deadline = std::chrono::steady_clock::now() + EndWithin;
    while (Runs(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(Runs(pid)) << "QRVN still runs";
    if (Runs(pid)) kill(pid, SIGKILL);
}

}  // namespace
}  // namespace qrvn::testing
