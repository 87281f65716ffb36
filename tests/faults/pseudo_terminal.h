#pragma once
// A program on a pseudo-terminal of its own (80x25, TERM=xterm, LANG=C.UTF-8), started
// in a new session, for the tests of a terminal that goes away under it: the program
// either has no controlling terminal (as under su -c or setsid: no SIGHUP reaches it
// when the terminal goes) or has this terminal as its controlling terminal.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qrvn::testing {

enum class Controlling { No, Yes };

class PseudoTerminal {
public:
    // Starts program with args in folder cwd; SIGHUP ignored when ignoreHangUp (as nohup
    // or a shell's trap would leave it). Throws std::runtime_error when no terminal can be
    // made or no process started.
    PseudoTerminal(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& cwd, Controlling controlling, bool ignoreHangUp = false);
    // Kills the program if it still runs and closes the terminal.
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Reads what the program wrote until it holds text; false after timeout.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Types bytes on the terminal's keyboard.
    void Send(const std::string& bytes);
    // The terminal goes away: its other end (the emulator's side) is closed.
    void Close();

    struct End {
        int status = 0;                     // the exit status, or 128 + the signal that ended it
        std::chrono::milliseconds cpu{0};   // processor time the program used in all
    };
    // Waits for the program to end; nothing when it still runs after timeout.
    std::optional<End> WaitForEnd(std::chrono::milliseconds timeout);

private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
};

}  // namespace qrvn::testing
