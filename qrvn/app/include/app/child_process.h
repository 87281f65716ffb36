#pragma once
// Running another program directly (no shell) while the window goes on: the caller
// starts it, asks whether it has ended as often as it likes (Ended, which never waits),
// and stops it if it takes too long. A child is never left behind: the destructor stops
// one that still runs and waits for it, also when an exception (the window ending on a
// signal) unwinds past it.
//
//     ChildProcess lp({.program = "lp", .input = text, .silent = true});
//     if (lp.Started() && window.Await([&lp] { return lp.Ended(); }, ...) == AwaitEnd::Done) ...
//
// Failures:
//   - The program cannot be started (not found, not executable): Started() is false,
//     Ended() true, ExitStatus() nothing.
//   - input longer than PIPE_BUF bytes: std::length_error, nothing started (the input
//     goes into the pipe at once, which takes that much without waiting).
//   - The child ends without reading its input: the input is dropped; this program does
//     not end by SIGPIPE.
//
// Choices made where the interface leaves them open:
//   - Stop asks with SIGTERM first, so that a program holding the terminal can put it
//     back, and ends the child with SIGKILL when it has not ended StopGrace later.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qrvn::app {

struct ChildProgram {
    // A path, or a bare name looked up on PATH.
    std::string program;
    std::vector<std::string> arguments;
    // Bytes fed to the child's standard input through a pipe, which is then closed.
    // Without them the child shares this program's standard input, output and error.
    std::optional<std::string> input;
    // The child's standard output and error go to /dev/null (it must not write on the
    // window's screen).
    bool silent = false;
};

class ChildProcess {
public:
    static constexpr std::chrono::seconds StopGrace{2};

    // Starts the child in the current directory with this program's environment.
    explicit ChildProcess(const ChildProgram& child);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0 || status_.has_value(); }
    // True once the child has ended (or never started); asks without waiting.
    bool Ended();
    // The exit status once the child has ended: 128 + the signal number when a signal
    // ended it.
    std::optional<int> ExitStatus() const { return status_; }
    // Ends a child that still runs and waits for it.
    void Stop();

private:
    bool Reap(int options);

    pid_t pid_ = -1;  // -1: never started or reaped
    std::optional<int> status_;
};

}  // namespace qrvn::app
