#pragma once
// Helpers shared by the tests: scratch folders, running the real programs as processes,
// and driving a program in a real terminal (tmux at 80x25).

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qrvn::testing {

// True when CI runs the tests (QRVN_CI=1): then a test that needs root or a server must
// run, and fails rather than skips when it cannot.
bool InCi();

// In a test body or SetUp: skips the test, saying why, unless it runs as root; under CI
// the test fails instead of skipping.
#define QRVN_SKIP_UNLESS_ROOT(why)                                                        \
    do {                                                                                  \
        if (::geteuid() != 0) {                                                           \
            if (::qrvn::testing::InCi()) FAIL() << "needs root under QRVN_CI=1: " << why; \
            GTEST_SKIP() << "needs root: " << why;                                        \
        }                                                                                 \
    } while (false)

// The folder holding the built programs and the import files (the ready directory).
std::filesystem::path ProgramDir();

// The process id that file holds (a program started as "sh -c 'echo $$ > file; exec
// ...'" writes its own), or 0 when the file holds none.
pid_t ProcessIdIn(const std::filesystem::path& file);
// Sends signal to the process whose id file holds; false when it holds none or the
// signal cannot be sent.
bool SignalProcessIn(const std::filesystem::path& file, int signal);

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Copies a built program (e.g. "QRVS") into dir, so that it finds its files there.
std::filesystem::path CopyProgram(const std::string& name, const std::filesystem::path& dir);

struct ProcessResult {
    int exitCode = -1;   // the exit status, or 128 + signal number when killed
    std::string out;
    std::string err;
    bool timedOut = false;
};

// Runs program with args in folder cwd, feeding input on standard input (then closing
// it); standard output and error are pipes, so the program sees no terminal. Killed
// after timeout.
ProcessResult RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& cwd, const std::string& input = "",
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Where RunWithOutputTo sends a program's standard output.
enum class OutputTo {
    FullDisk,                   // /dev/full: every write fails with "No space left on device"
    GoneReader,                 // a pipe whose reader has gone: SIGPIPE ends the writer
    GoneReaderSignalIgnored,    // the same with SIGPIPE ignored: every write fails with EPIPE
};

// Runs program with args in folder cwd, its standard input empty, its standard output
// sent to output and its standard error captured. The reader of a GoneReader pipe has
// gone before the program starts, so no write can reach it.
ProcessResult RunWithOutputTo(OutputTo output, const std::filesystem::path& program,
                              const std::vector<std::string>& args, const std::filesystem::path& cwd);

// A program running in a detached tmux session of its own (80 columns, 25 rows unless
// told otherwise), TERM=screen and LANG=C.UTF-8.
class TmuxSession {
public:
    // Starts commandLine (run by the shell of tmux) in folder cwd.
    TmuxSession(const std::string& commandLine, const std::filesystem::path& cwd, int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Sends keys as tmux send-keys takes them ("Enter", "C-s", "M-n", "F10"...).
    void SendKeys(const std::vector<std::string>& keys);
    // Sends text literally, character by character.
    void SendText(const std::string& text);
    // Pastes text as a terminal does: marked as pasted (bracketed paste) when the program
    // asked for that; line feeds go as carriage returns.
    void Paste(const std::string& text);
    // The 25 screen rows, each without trailing blanks.
    std::vector<std::string> Screen();
    // The screen as one text, rows joined by newlines.
    std::string ScreenText();
    // Waits until the screen shows text; false on timeout.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until the program has ended (the pane shows it dead); false on timeout.
    bool WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The ended program's exit status, valid after WaitForExit returned true.
    int ExitStatus();
    // Where the cursor is: row and column, counted from 1 at the top left.
    std::pair<int, int> Cursor();
    // Gives the terminal another size (columns x rows); the program sees a resize.
    void Resize(int columns, int rows);
    // The pane's terminal device (e.g. /dev/pts/3), to read its settings from outside.
    std::string TerminalDevice();
    // The process id of the shell that runs the command line; its process group holds
    // the command's processes.
    int ShellPid();
    // The pane's title, as the program may have set it through the terminal.
    std::string Title();
    // Waits until the terminal's keyboard is (lineInput true) or is not in typed-line
    // mode with echo, as a shell leaves it; false if that does not come within a few
    // seconds.
    bool WaitForLineInput(bool lineInput);

private:
    std::string tmux(const std::vector<std::string>& args);
    std::string name_;
};

}  // namespace qrvn::testing
