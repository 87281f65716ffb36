#include "app/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

extern char** environ;

namespace qrvn::app {

namespace {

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

// Writes all of bytes to fd, then closes it. A child that ends without reading them
// makes the write fail; that must not end this program with SIGPIPE, so the signal is
// held back for the write and a pending one is taken away.
void FeedAndClose(int fd, const std::string& bytes) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    close(fd);
    const timespec noWait{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int ExitStatusOf(int status) {
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace

std::optional<int> RunAndWait(const ChildProgram& child) {
    std::vector<std::string> words{child.program};
    words.insert(words.end(), child.arguments.begin(), child.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    SpawnActions actions;
    int feed[2] = {-1, -1};
    if (child.input) {
        if (pipe2(feed, O_CLOEXEC) != 0) return std::nullopt;
        posix_spawn_file_actions_adddup2(actions.Get(), feed[0], STDIN_FILENO);
    }
    if (child.silent) {
        posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(actions.Get(), STDOUT_FILENO, STDERR_FILENO);
    }

    pid_t pid = 0;
    const int spawnError = posix_spawnp(&pid, child.program.c_str(), actions.Get(), nullptr, argv.data(), environ);
    if (child.input) {
        close(feed[0]);
        if (spawnError == 0) {
            FeedAndClose(feed[1], *child.input);
        } else {
            close(feed[1]);
        }
    }
    if (spawnError != 0) return std::nullopt;

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    return ExitStatusOf(status);
}

}  // namespace qrvn::app
