// Measures how long a full-screen program takes to paint its first screen, and its peak
// memory. The program runs on a pseudo-terminal of 80x25 in the current folder; the
// first paint ends with the last byte it writes before its output pauses for a while
// (the paint of a curses program goes out in one burst). The program is then ended by
// SIGTERM and its peak resident memory taken from the kernel's account of the child.
//
// Usage: qrvn-first-paint PROGRAM [ARGS...]
// Prints: "<first paint in ms> <peak resident memory in KiB> <CPU time in ms>", the CPU
// time (user + system) being the program's whole run, first paint and ending included.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int QuietMilliseconds = 150;  // a pause this long ends the first paint
constexpr int GiveUpMilliseconds = 10000;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qrvn-first-paint PROGRAM [ARGS...]\n");
        return 2;
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int terminal = -1;
    const Clock::time_point start = Clock::now();
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 2;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror("exec");
        _exit(127);
    }

    Clock::time_point lastOutput{};
    bool painted = false;
    std::vector<char> buffer(65536);
    while (!painted) {
        pollfd wait{terminal, POLLIN, 0};
        const int ready = poll(&wait, 1, lastOutput == Clock::time_point{} ? GiveUpMilliseconds : QuietMilliseconds);
        if (ready == 0) {
            painted = lastOutput != Clock::time_point{};
            if (!painted) break;
        } else if (read(terminal, buffer.data(), buffer.size()) > 0) {
            lastOutput = Clock::now();
        } else {
            break;  // the program ended before it painted
        }
    }

    kill(child, SIGTERM);
    while (read(terminal, buffer.data(), buffer.size()) > 0) {
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    close(terminal);
    if (!painted) {
        std::fprintf(stderr, "%s painted nothing\n", argv[1]);
        return 1;
    }
    const double milliseconds = std::chrono::duration<double, std::milli>(lastOutput - start).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    std::printf("%.2f %ld %.2f\n", milliseconds, usage.ru_maxrss, cpu);
    return 0;
}
