#include "term/keyboard_mode.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <stdexcept>

namespace qrvn::term {

namespace {

constexpr int EndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM, SIGUSR1,
                                 SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int StopAndContinue[] = {SIGTSTP, SIGCONT};

// Every signal the policy handles, with the disposition found for it.
struct Disposition {
    int signal = 0;
    struct sigaction found {};
    bool handled = false;  // a handler of ours is installed (the default was found)
};
constexpr std::size_t SignalCount = std::size(EndingSignals) + std::size(FaultSignals) + std::size(StopAndContinue);

// The one mode held, where the signal handlers can reach it. The program's mode is
// written with the signals blocked, so that a handler never sees half of it.
struct Held {
    bool exists = false;
    bool terminal = false;
    int keyboard = -1;
    SignalResponse response = SignalResponse::AtOnce;
    termios start{};
    termios program{};
    bool programSet = false;
    Disposition dispositions[SignalCount];
    volatile sig_atomic_t endingSignal = 0;
    volatile sig_atomic_t stopAsked = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t lent = 0;  // another program has the terminal and sets its mode
};
Held held;

void SetMode(const termios& mode) {
    while (tcsetattr(held.keyboard, TCSANOW, &mode) != 0 && errno == EINTR) {
    }
}

void Install(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

Disposition* DispositionOf(int number) {
    for (Disposition& disposition : held.dispositions)
        if (disposition.signal == number) return &disposition;
    return nullptr;
}

// Puts the start mode back and lets the signal take its default course once the handler
// returns (it is blocked while its handler runs).
void EndNow(int number) {
    SetMode(held.start);
    signal(number, SIG_DFL);
    raise(number);
}

void OnEnding(int number) {
    if (held.response == SignalResponse::AtNextWait && held.endingSignal == 0) {
        held.endingSignal = number;
        return;
    }
    EndNow(number);
}

void OnStop(int);

// Stops the program with the start mode back; continuing sets the program's mode again
// (OnContinue). Where the kernel discards the stop (a process group without job control
// to give the terminal to) the start mode stays until a SIGCONT comes. Safe in a signal
// handler.
void StopNow() {
    const int savedErrno = errno;
    SetMode(held.start);
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t previous;
    sigprocmask(SIG_UNBLOCK, &stop, &previous);
    raise(SIGTSTP);  // stops here (unless the kernel discards it: no job control)
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    Install(SIGTSTP, OnStop);
    held.stopAsked = 0;
    errno = savedErrno;
}

void OnStop(int) {
    if (held.response == SignalResponse::AtNextWait) {
        held.stopAsked = 1;
        return;
    }
    StopNow();
}

void OnContinue(int) {
    const int savedErrno = errno;
    if (held.programSet && held.lent == 0) SetMode(held.program);
    held.continued = 1;
    errno = savedErrno;
}

void Disregard(int) {}

void (*HandlerOf(int number))(int) {
    if (number == SIGTSTP) return OnStop;
    if (number == SIGCONT) return OnContinue;
    return OnEnding;  // the faults too: EndNow whatever the response, see OnEnding
}

void InstallPolicy() {
    std::size_t at = 0;
    auto take = [&at](int number) { held.dispositions[at++].signal = number; };
    for (int number : EndingSignals) take(number);
    for (int number : FaultSignals) take(number);
    for (int number : StopAndContinue) take(number);
    for (Disposition& disposition : held.dispositions) {
        sigaction(disposition.signal, nullptr, &disposition.found);
        disposition.handled = disposition.found.sa_handler == SIG_DFL;
        if (!disposition.handled) continue;
        const bool fault = std::find(std::begin(FaultSignals), std::end(FaultSignals), disposition.signal) !=
                           std::end(FaultSignals);
        Install(disposition.signal, fault ? EndNow : HandlerOf(disposition.signal));
    }
}

void RemovePolicy() {
    for (Disposition& disposition : held.dispositions)
        if (disposition.handled) sigaction(disposition.signal, &disposition.found, nullptr);
}

// Runs change with every handled signal blocked.
template <typename Change>
void WithSignalsBlocked(Change change) {
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    change();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void SetProgramMode(const termios& mode) {
    WithSignalsBlocked([&mode] {
        held.program = mode;
        held.programSet = true;
    });
    SetMode(mode);
}

}  // namespace

KeyboardMode::KeyboardMode(int keyboard, SignalResponse response) {
    if (held.exists) throw std::logic_error("the keyboard's mode is held already");
    held.exists = true;
    held.programSet = false;
    held.endingSignal = 0;
    held.stopAsked = 0;
    held.continued = 0;
    held.lent = 0;
    held.keyboard = keyboard;
    held.response = response;
    held.terminal = tcgetattr(keyboard, &held.start) == 0;
    if (held.terminal) InstallPolicy();
}

KeyboardMode::~KeyboardMode() {
    if (held.terminal) {
        SetMode(held.start);
        RemovePolicy();
    }
    held.exists = false;
}

bool KeyboardMode::Held() const { return held.terminal; }

void KeyboardMode::ReadKeys(KeyRead read) {
    if (!held.terminal) return;
    termios keys = held.start;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_cc[VMIN] = read == KeyRead::Waiting ? 1 : 0;
    keys.c_cc[VTIME] = 0;
    SetProgramMode(keys);
}

void KeyboardMode::ReadLines() {
    if (!held.terminal) return;
    WithSignalsBlocked([] { held.programSet = false; });
    SetMode(held.start);
}

void KeyboardMode::KeepCurrentMode() {
    termios current{};
    if (held.terminal && tcgetattr(held.keyboard, &current) == 0) SetProgramMode(current);
}

bool KeyboardMode::CheckHangUp() {
    if (!held.terminal) return false;
    pollfd keyboard{held.keyboard, POLLIN, 0};
    while (poll(&keyboard, 1, 0) < 0 && errno == EINTR) {
    }
    if ((keyboard.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
    const Disposition* hangUp = DispositionOf(SIGHUP);
    if (held.response == SignalResponse::AtNextWait) {
        WithSignalsBlocked([] {
            if (held.endingSignal == 0) held.endingSignal = SIGHUP;
        });
    } else if (hangUp->handled) {
        EndNow(SIGHUP);
    } else if (hangUp->found.sa_handler != SIG_IGN) {
        raise(SIGHUP);  // the handler that was there before ours
    }
    return true;
}

int KeyboardMode::EndingSignal() const { return held.endingSignal; }

bool KeyboardMode::StopAsked() const { return held.stopAsked != 0; }

bool KeyboardMode::Continued() {
    if (held.continued == 0) return false;
    held.continued = 0;
    return true;
}

void KeyboardMode::Suspend() {
    held.stopAsked = 0;
    const Disposition* stop = DispositionOf(SIGTSTP);
    if (!held.terminal || stop == nullptr || !stop->handled) return;
    StopNow();
}

KeyboardMode::Lent KeyboardMode::LendTerminal() { return Lent(); }

KeyboardMode::Lent::Lent() {
    if (!held.terminal) return;
    held.lent = 1;
    for (int number : {SIGINT, SIGQUIT})
        if (DispositionOf(number)->handled) Install(number, Disregard);
    if (DispositionOf(SIGTSTP)->handled) signal(SIGTSTP, SIG_DFL);
}

KeyboardMode::Lent::~Lent() {
    if (!held.terminal) return;
    held.lent = 0;
    for (int number : {SIGINT, SIGQUIT, SIGTSTP})
        if (DispositionOf(number)->handled) Install(number, HandlerOf(number));
}

}  // namespace qrvn::term
