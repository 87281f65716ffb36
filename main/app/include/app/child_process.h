#pragma once
// Running another program directly (no shell) and waiting for it to end.

#include <optional>
#include <string>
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

// Starts the child in the current directory with this program's environment and waits
// for it. The result is its exit status (128 + the signal number when a signal ended
// it), or nothing when it could not be started at all.
std::optional<int> RunAndWait(const ChildProgram& child);

}  // namespace qrvn::app
