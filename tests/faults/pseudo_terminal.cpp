/*
 * Runs a program on the slave side of a pseudo-terminal so a test can read what it shows, type to
 * it, hang up its terminal and learn how it ended. The constructor forks the child into a session
 * of its own, with the terminal as its controlling terminal only on request. WaitFor gathers
 * output from the non-blocking master into output_, and Send writes keys to the master. Close
 * drops the master, which hangs up the child's terminal. WaitForEnd then reaps the child with its
 * processor time, and the destructor kills a child that still runs.
 */
#include "tests/faults/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace qrvn::testing {

namespace {

std::chrono::milliseconds CpuTime(const rusage& usage) {
    using std::chrono::microseconds, std::chrono::seconds;
    // Microsecond sums past a second carry over, so 1 s 600000 µs plus 0 s 700000 µs gives 2300
    // ms.
    const auto total = seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return std::chrono::duration_cast<std::chrono::milliseconds>(total);
}

}  // namespace

PseudoTerminal::PseudoTerminal(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& cwd, Controlling controlling, bool ignoreHangUp) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    // Everything the child needs, made before the fork.
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the buffers of words, so words must live until execve.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"TERM=xterm", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string folder = cwd.string();

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // In a new session the terminal becomes controlling only through TIOCSCTTY; without it, a
        // hangup sends the child no SIGHUP.
        setsid();
        if (controlling == Controlling::Yes) ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
        close(slave);
        close(master_);
        // An ignored SIGHUP stays ignored across execve, so the program starts as under nohup.
        signal(SIGHUP, ignoreHangUp ? SIG_IGN : SIG_DFL);
        // The codes 126 and 127 tell a failed chdir from a failed exec in WaitForEnd's status.
        if (chdir(folder.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(slave);
    // Non-blocking reads return EAGAIN instead of hanging when nothing is waiting.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Close();
}

bool PseudoTerminal::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // output_ keeps all text seen so far, so text that came earlier matches at once.
    while (output_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || master_ < 0) return false;
        pollfd terminal{master_, POLLIN, 0};
        // A timeout or an interrupted poll loops back to the deadline check.
        if (poll(&terminal, 1, static_cast<int>(left.count())) <= 0) continue;
        char bytes[4096];
        const ssize_t n = read(master_, bytes, sizeof bytes);
        if (n > 0) output_.append(bytes, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN)) return false;  // the program has closed it
    }
    return true;
}

void PseudoTerminal::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) sent += static_cast<std::size_t>(n);
        else if (errno != EINTR && errno != EAGAIN) return;
    }
}

void PseudoTerminal::Close() {
    // Setting -1 lets the destructor call Close again after a test already has.
    if (master_ >= 0) close(master_);
    master_ = -1;
}

std::optional<PseudoTerminal::End> PseudoTerminal::WaitForEnd(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t ended = wait4(pid_, &status, WNOHANG, &usage);
        if (ended == pid_) {
            // Clearing pid_ keeps the destructor from killing or waiting for a child already
            // reaped.
            pid_ = -1;
            // Death by SIGHUP gives 129, as a shell reports it; otherwise the exit code.
            const int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
            return End{code, CpuTime(usage)};
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace qrvn::testing
