/*
 * Runs another program with posix_spawnp and tracks it through one pid. The constructor can feed
 * the child's standard input through a close-on-exec pipe and can send its output to /dev/null. It
 * stores the pid only when the spawn succeeds. Reap collects the child with waitpid and records
 * its exit status. Ended polls without waiting, and Stop sends SIGTERM, then SIGKILL once
 * StopGrace has passed. The destructor calls Stop, and every path that ends the child sets pid_
 * back to -1.
 */
#include "app/child_process.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qrvn::app {

namespace {

// The pause between polls while Stop waits. With StopGrace at two seconds, that is about 100
// looks.
constexpr std::chrono::milliseconds StopLook{20};

// Owns the file actions of one spawn.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Writes bytes (at most PIPE_BUF: they fit into the empty pipe at once) to fd, then
// closes it. A child that ended without reading them makes the write fail; that must not
// end this program with SIGPIPE, so the signal is held back for the write and a pending
// one is taken away.
void FeedAndClose(int fd, const std::string& bytes) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    // The write is retried only when a signal interrupts it. One write is enough because the
    // constructor caps the input at PIPE_BUF and the pipe starts empty.
    while (write(fd, bytes.data(), bytes.size()) < 0 && errno == EINTR) {
    }
    close(fd);
    const timespec noWait{0, 0};
    // Takes away any SIGPIPE raised while the signal was blocked, so that restoring the mask does
    // not deliver it.
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int ExitStatusOf(int status) {
    // For example, a child ended by SIGKILL (9) gets status 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace

ChildProcess::ChildProcess(const ChildProgram& child) {
    // The length is checked before any pipe or process exists, so a refused input leaves nothing
    // behind.
    if (child.input && child.input->size() > PIPE_BUF) throw std::length_error("a child's input must fit into a pipe");
    std::vector<std::string> words{child.program};
    words.insert(words.end(), child.arguments.begin(), child.arguments.end());
    std::vector<char*> argv;
    // argv points into words, so words must stay alive until posix_spawnp returns.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    SpawnActions actions;
    int feed[2] = {-1, -1};
    if (child.input) {
        // With O_CLOEXEC, the child does not inherit the original pipe ends; it keeps only the
        // standard input copy made by dup2. If pipe2 fails, pid_ stays -1 and Started() is false.
        if (pipe2(feed, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_adddup2(actions.Get(), feed[0], STDIN_FILENO);
    }
    if (child.silent) {
        // Standard output is opened on /dev/null first, and standard error is then duplicated from
        // it.
        posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(actions.Get(), STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = 0;
    const int spawnError = posix_spawnp(&pid, child.program.c_str(), actions.Get(), nullptr, argv.data(), environ);
    if (child.input) {
        // The parent closes its read end whether or not the spawn worked, because the child holds
        // its own copy.
        close(feed[0]);
        if (spawnError == 0) {
            FeedAndClose(feed[1], *child.input);
        } else {
            close(feed[1]);
        }
    }
    if (spawnError == 0) pid_ = pid;
}

ChildProcess::~ChildProcess() { Stop(); }

// Gives true when there is no child left to wait for. options is WNOHANG to poll or 0 to block.
bool ChildProcess::Reap(int options) {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t reaped;
    while ((reaped = waitpid(pid_, &status, options)) < 0 && errno == EINTR) {
    }
    if (reaped == 0) return false;  // still running
    // Any other result from waitpid, an error, still clears pid_, so the child counts as ended
    // with no status.
    if (reaped == pid_) status_ = ExitStatusOf(status);
    pid_ = -1;
    return true;
}

bool ChildProcess::Ended() { return Reap(WNOHANG); }

void ChildProcess::Stop() {
    if (Ended()) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + StopGrace;
    while (!Ended()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // After SIGKILL, a blocking Reap collects the child so that none is left behind.
            kill(pid_, SIGKILL);
            Reap(0);
            return;
        }
        std::this_thread::sleep_for(StopLook);
    }
}

}  // namespace qrvn::app
