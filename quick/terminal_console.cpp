#include "quick/terminal_console.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string>

namespace qrvn::quick {

namespace {

// The terminal's settings while a key is awaited. Signal handlers read them, so they
// live at file scope and are set before any handler is installed.
int keyboard = -1;
termios lineInput{};    // the settings found: restored on every way out of the wait
termios singleKeys{};   // no line editing, no echo, a read ends after one key

// The signals handled while a key is awaited: those that end the program and Ctrl+Z
// put the terminal back first; continuing after a stop takes up single keys again.
constexpr int HandledSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT};

void RestoreLineInput() { tcsetattr(keyboard, TCSANOW, &lineInput); }

void Install(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

// An ending signal: put the terminal back, then let the signal end the program as it
// would have (it is delivered again once this handler returns).
void OnEndingSignal(int signalNumber) {
    RestoreLineInput();
    Install(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Ctrl+Z: put the terminal back and stop; OnContinue takes up single keys again.
void OnStop(int) {
    RestoreLineInput();
    Install(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
}

void OnContinue(int) {
    tcsetattr(keyboard, TCSANOW, &singleKeys);
    Install(SIGTSTP, OnStop);
}

void (*HandlerFor(int signalNumber))(int) {
    if (signalNumber == SIGTSTP) return OnStop;
    if (signalNumber == SIGCONT) return OnContinue;
    return OnEndingSignal;
}

void ReadOneKey() {
    // An escape sequence (an arrow key, a function key) arrives at once: one read takes
    // all of it, so it counts as the one key it is.
    char key[32];
    while (read(keyboard, key, sizeof key) < 0 && errno == EINTR) {
    }
}

}  // namespace

void TerminalConsole::ClearScreen() { Write("\x1b[H\x1b[2J"); }

void TerminalConsole::PlaceCursor(int row, int column) {
    Write("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void TerminalConsole::SoundBell() { Write("\a"); }

void TerminalConsole::WaitForKey() {
    std::fflush(stdout);
    keyboard = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    if (keyboard < 0) return;  // no terminal to read a key from: no one to wait for
    if (tcgetattr(keyboard, &lineInput) != 0) {
        close(keyboard);
        return;
    }
    singleKeys = lineInput;
    singleKeys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    singleKeys.c_cc[VMIN] = 1;
    singleKeys.c_cc[VTIME] = 0;

    // A signal the program was told to ignore (nohup) stays ignored.
    struct sigaction previous[std::size(HandledSignals)];
    for (std::size_t i = 0; i < std::size(HandledSignals); ++i) {
        sigaction(HandledSignals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) Install(HandledSignals[i], HandlerFor(HandledSignals[i]));
    }

    tcsetattr(keyboard, TCSANOW, &singleKeys);
    ReadOneKey();
    RestoreLineInput();

    for (std::size_t i = 0; i < std::size(HandledSignals); ++i) sigaction(HandledSignals[i], &previous[i], nullptr);
    close(keyboard);
    keyboard = -1;
}

}  // namespace qrvn::quick
