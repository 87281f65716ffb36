/*
 * Implements the shared test helpers: scratch folders, process ids kept in files, running a built
 * program as a child with piped or deliberately broken output, and driving a program inside tmux.
 * RunProcess forks, wires three pipes, then polls them until both output pipes close or the
 * deadline passes, feeding input whenever the child can take it. Each TmuxSession call goes
 * through tmux(), which runs the tmux binary through RunProcess against a server socket named
 * after the session, so each session has a server of its own. A status file in the temporary
 * folder links the constructor's wrapper command to WaitForExit and ExitStatus.
 */
#include "tests/support/support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace qrvn::testing {

bool InCi() {
    const char* ci = std::getenv("QRVN_CI");
    // Only the exact text "1" counts; "true" or "yes" leave CI off.
    return ci != nullptr && std::string(ci) == "1";
}

fs::path ProgramDir() { return fs::path(QRVN_TEST_PROGRAM_DIR); }

pid_t ProcessIdIn(const fs::path& file) {
    pid_t pid = 0;
    // A missing file, or one not starting with a number, leaves pid at 0.
    std::ifstream(file) >> pid;
    return pid;
}

bool SignalProcessIn(const fs::path& file, int signal) {
    const pid_t pid = ProcessIdIn(file);
    // Checking pid > 0 also keeps kill away from 0 or negative ids, which would signal whole
    // process groups.
    return pid > 0 && ::kill(pid, signal) == 0;
}

ScratchDir::ScratchDir() {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable buffer that then
    // becomes the path.
    std::string pattern = (fs::temp_directory_path() / "qrvn-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when the folder is already gone.
    fs::remove_all(path_, ignored);
}

fs::path CopyProgram(const std::string& name, const fs::path& dir) {
    const fs::path target = dir / name;
    fs::copy_file(ProgramDir() / name, target, fs::copy_options::overwrite_existing);
    return target;
}

namespace {

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A child killed by SIGKILL (9) gives 128 + 9 = 137, as the shell's $? would; a stopped child
// gives -1.
int StatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ProcessResult RunProcess(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
                         const std::string& input, std::chrono::milliseconds timeout) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // Closing every original pipe end leaves only the duplicated descriptors, so the parent
        // sees end-of-file once the child closes its output.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        // 126 and 127 mirror the shell's codes for a command that cannot run and one not found.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        std::string programText = program.string();
        argv.push_back(programText.data());
        // The arguments are copied because execv wants non-const char pointers.
        std::vector<std::string> copies(args);
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(programText.c_str(), argv.data());
        _exit(127);
    }
    // The parent must drop the child's ends, or the output pipes would never report end-of-file
    // while the parent holds a writer.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // With SIGPIPE ignored, writing to a child that ended unread fails with EPIPE and closes
    // standard input instead of ending the test; the setting stays for the whole test process.
    signal(SIGPIPE, SIG_IGN);
    SetNonBlocking(in[1]);
    SetNonBlocking(out[0]);
    SetNonBlocking(err[0]);

    ProcessResult result;
    std::size_t written = 0;
    if (input.empty()) {
        // Empty input is closed at once so the child reads end-of-file immediately.
        close(in[1]);
        in[1] = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // An fd of -1 makes poll skip that entry; standard input gets -1 once closed.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        if (!outOpen) fds[0].fd = -1;
        if (!errOpen) fds[1].fd = -1;
        // The result is unchecked: after a timeout every revents is zero and the next round's
        // deadline check kills the child.
        poll(fds, 3, static_cast<int>(left.count()));
        char buffer[65536];
        // A hang-up also sets revents, so read returns 0 and the pipe is closed; EAGAIN leaves it
        // open.
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                close(fds[i].fd);
                (i == 0 ? outOpen : errOpen) = false;
            }
        }
        if (in[1] >= 0 && fds[2].revents != 0) {
            // Partial writes advance written, so a 100000-byte input into a 65536-byte pipe needs
            // at least two rounds.
            const ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    // Ends still open after a timeout are closed here.
    if (in[1] >= 0) close(in[1]);
    if (outOpen) close(out[0]);
    if (errOpen) close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = StatusOf(status);
    return result;
}

ProcessResult RunWithOutputTo(OutputTo output, const fs::path& program, const std::vector<std::string>& args,
                              const fs::path& cwd) {
    int out[2] = {-1, -1};
    if (output == OutputTo::FullDisk) {
        // The close-on-exec originals vanish at execv while the dup2 copies on descriptors 1 and 2
        // survive.
        out[1] = open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else if (pipe2(out, O_CLOEXEC) == 0) {
        close(out[0]);  // the reader is gone before the program starts
    }
    int err[2];
    // A negative out[1] covers both a failed open of /dev/full and a failed pipe2.
    if (out[1] < 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the program's output");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // SIG_IGN survives execv, so the program starts with SIGPIPE ignored only in the
        // GoneReaderSignalIgnored case.
        signal(SIGPIPE, output == OutputTo::GoneReaderSignalIgnored ? SIG_IGN : SIG_DFL);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<std::string> copies(args);
        copies.insert(copies.begin(), program.string());
        std::vector<char*> argv;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    ProcessResult result;
    char buffer[4096];
    // Standard error is read until end-of-file, retrying on EINTR and stopping on any other error.
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) result.err.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = StatusOf(status);
    return result;
}

namespace {

// Wraps text in single quotes for the shell, turning each quote into '\''; it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Together with the process id this gives distinct session names within one test process and
// across several.
int sessionCounter = 0;

}  // namespace

TmuxSession::TmuxSession(const std::string& commandLine, const fs::path& cwd, int columns, int rows)
    : name_("qrvn-" + std::to_string(getpid()) + "-" + std::to_string(++sessionCounter)) {
    // The wrapper records the exit status and keeps the pane, so the last screen stays readable.
    const std::string status = (fs::temp_directory_path() / (name_ + ".status")).string();
    // A status file left from an earlier run would make WaitForExit succeed at once.
    fs::remove(status);
    // exec sleep keeps the pane alive after the command ends so its last screen can still be
    // captured.
    const std::string wrapper = commandLine + "; echo $? > " + Quote(status) + "; exec sleep 100000";
    tmux({"new-session", "-d", "-s", name_, "-x", std::to_string(columns), "-y", std::to_string(rows), "-c", cwd.string(),
          "-e", "LANG=C.UTF-8",
          "-e", "TERM=screen", wrapper});
}

TmuxSession::~TmuxSession() {
    // kill-server stops this session's own server and every process in its panes.
    tmux({"kill-server"});
    std::error_code ignored;
    fs::remove(fs::temp_directory_path() / (name_ + ".status"), ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-L", name_, "-f", "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    // Only tmux's standard output is returned; its errors are dropped.
    return RunProcess("/usr/bin/tmux", all, fs::temp_directory_path(), "", std::chrono::seconds(10)).out;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", name_};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

// -l types the text literally, so "Enter" arrives as five letters.
void TmuxSession::SendText(const std::string& text) { tmux({"send-keys", "-t", name_, "-l", text}); }

void TmuxSession::Paste(const std::string& text) {
    tmux({"set-buffer", "-b", "pasted", "--", text});
    // -p pastes bracketed when the program asked for it, and -d deletes the buffer afterwards.
    tmux({"paste-buffer", "-p", "-d", "-b", "pasted", "-t", name_});
}

std::vector<std::string> TmuxSession::Screen() {
    std::istringstream lines(tmux({"capture-pane", "-p", "-t", name_}));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) {
        // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row
        // becomes empty.
        line.erase(line.find_last_not_of(' ') + 1);
        rows.push_back(line);
    }
    // Always 25 rows whatever the window's height: a shorter capture is padded with empty rows, a
    // taller one is cut.
    rows.resize(25);
    return rows;
}

std::string TmuxSession::ScreenText() {
    std::string text;
    for (const std::string& row : Screen()) text += row + "\n";
    return text;
}

bool TmuxSession::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ScreenText().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
    const fs::path status = fs::temp_directory_path() / (name_ + ".status");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The shell creates the file before echo writes to it, so only a non-empty file means the
        // status is there.
        if (fs::exists(status) && fs::file_size(status) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int TmuxSession::ExitStatus() {
    std::ifstream status(fs::temp_directory_path() / (name_ + ".status"));
    int code = -1;
    // code stays -1 when the file is missing or empty.
    status >> code;
    return code;
}

std::pair<int, int> TmuxSession::Cursor() {
    std::istringstream place(tmux({"display-message", "-p", "-t", name_, "#{cursor_y} #{cursor_x}"}));
    int row = -1, column = -1;
    place >> row >> column;
    // tmux counts from 0, so the top left (0, 0) becomes (1, 1); a failed query gives (0, 0).
    return {row + 1, column + 1};
}

void TmuxSession::Resize(int columns, int rows) {
    tmux({"resize-window", "-t", name_, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::TerminalDevice() {
    std::string device = tmux({"display-message", "-p", "-t", name_, "#{pane_tty}"});
    device.erase(device.find_last_not_of('\n') + 1);
    return device;
}

bool TmuxSession::WaitForLineInput(bool lineInput) {
    // O_NOCTTY keeps the pane's terminal from becoming the test process's controlling terminal.
    const int terminal = open(TerminalDevice().c_str(), O_RDONLY | O_NOCTTY);
    if (terminal < 0) return false;
    bool reached = false;
    // 100 tries 50 milliseconds apart give about five seconds.
    for (int tries = 0; tries < 100 && !reached; ++tries) {
        termios settings{};
        reached = tcgetattr(terminal, &settings) == 0 &&
                  ((settings.c_lflag & ICANON) != 0 && (settings.c_lflag & ECHO) != 0) == lineInput;
        if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    close(terminal);
    return reached;
}

int TmuxSession::ShellPid() {
    // atoi gives 0 when tmux printed nothing.
    return std::atoi(tmux({"display-message", "-p", "-t", name_, "#{pane_pid}"}).c_str());
}

std::string TmuxSession::Title() {
    std::string title = tmux({"display-message", "-p", "-t", name_, "#{pane_title}"});
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

}  // namespace qrvn::testing
