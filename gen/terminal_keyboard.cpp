#include "gen/terminal_keyboard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace qrvn {

namespace {

// The mode at the start, for the signal handler, which can reach only plain data.
termios startMode{};

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreAndEnd(int signalNumber) {
    tcsetattr(STDIN_FILENO, TCSANOW, &startMode);
    // The handler was reset to the default on entry, so the signal ends the program
    // as soon as the handler returns.
    raise(signalNumber);
}

void SetMode(const termios& mode) {
    while (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0 && errno == EINTR) {
    }
}

}  // namespace

TerminalKeyboard::TerminalKeyboard() {
    tcgetattr(STDIN_FILENO, &startMode);
    keysAtOnce_ = startMode;
    keysAtOnce_.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keysAtOnce_.c_cc[VMIN] = 0;
    keysAtOnce_.c_cc[VTIME] = 0;
    for (int signalNumber : EndingSignals) {
        struct sigaction current {};
        sigaction(signalNumber, nullptr, &current);
        if (current.sa_handler != SIG_DFL) continue;  // an ignored signal stays ignored
        struct sigaction restore {};
        restore.sa_handler = RestoreAndEnd;
        restore.sa_flags = SA_RESETHAND;
        sigemptyset(&restore.sa_mask);
        sigaction(signalNumber, &restore, nullptr);
    }
}

TerminalKeyboard::~TerminalKeyboard() {
    TypedLines();
    for (int signalNumber : EndingSignals) {
        struct sigaction current {};
        sigaction(signalNumber, nullptr, &current);
        if (current.sa_handler == RestoreAndEnd) signal(signalNumber, SIG_DFL);
    }
}

void TerminalKeyboard::KeysAtOnce() {
    if (atOnce_) return;
    SetMode(keysAtOnce_);
    atOnce_ = true;
}

void TerminalKeyboard::TypedLines() {
    if (!atOnce_) return;
    SetMode(startMode);
    atOnce_ = false;
}

bool TerminalKeyboard::TakeKeyPress() {
    KeysAtOnce();
    char sent[64];
    bool taken = false;
    while (read(STDIN_FILENO, sent, sizeof sent) > 0) taken = true;
    return taken;
}

}  // namespace qrvn
