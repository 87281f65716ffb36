#pragma once
// The keyboard's mode while a program takes keys one at a time, and the one signal
// policy of the three programs, which puts the mode back on every way out.
//
// A KeyboardMode takes note of the mode the terminal has when it is made (the start
// mode: typed lines, echoed, as the user's shell left it) and puts it back when it is
// destroyed (a normal end, an exception unwinding the stack) and from the handler of
// every signal that ends or stops the program. The program's own mode (ReadKeys, or
// the mode a curses library set, KeepCurrentMode) is taken up again when the program
// continues after a stop.
//
//     term::KeyboardMode mode(STDIN_FILENO, term::SignalResponse::AtOnce);
//     mode.ReadKeys(term::KeyRead::Waiting);   // one key, not echoed
//     read(STDIN_FILENO, ...);
//     mode.ReadLines();                        // typed lines again
//
// The signal policy:
//   - Signals that end a program: SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM,
//     SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, and the faults SIGSEGV,
//     SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP. Ctrl+Z is SIGTSTP; SIGCONT
//     continues.
//   - Only a signal whose disposition is the default gets a handler: a signal the
//     program inherited as ignored stays ignored (nohup, a shell's background job), and
//     one that already has a handler (a sanitizer's) keeps it.
//   - An ending signal puts the start mode back, then, by SignalResponse:
//       AtOnce      the signal ends the program as it would have (exit status 128 + its
//                   number, a core file where it makes one);
//       AtNextWait  it is only noted (EndingSignal): the program ends itself cleanly at
//                   its next wait; a second ending signal before that ends it at once.
//     A fault ends the program at once whatever the response.
//   - Ctrl+Z: AtOnce, the start mode is put back and the program stops; AtNextWait, it
//     is noted (StopAsked) and the program calls Suspend at its next wait, which does
//     the same. When the program continues (SIGCONT, also after a stop from elsewhere)
//     its own mode is set again and Continued() turns true, for a full-screen program to
//     paint its screen again.
//   - A terminal that has hung up (its other end gone: a closed terminal emulator, a
//     dropped connection) ends the program as SIGHUP would, when a read finds it gone
//     (CheckHangUp): a program started in a session of its own (su -c, setsid) gets no
//     SIGHUP from a terminal that is not its controlling terminal, and its reads would
//     only report the end of input or an error, at once, for ever. Where SIGHUP was
//     ignored at the start (nohup), AtOnce goes on as asked: the reads return at once
//     and the program ends by itself; AtNextWait notes SIGHUP even then, since a
//     program that waits for keys cannot go on without them.
//   - While another program has the terminal (LendTerminal), Ctrl+C and Ctrl+\ are
//     meant for that program alone: this one disregards SIGINT and SIGQUIT (a handler
//     that does nothing is not inherited, so the other program gets them as usual),
//     Ctrl+Z stops both, and continuing leaves the mode to the other program.
//
// Failures:
//   - A second KeyboardMode while one exists (the handlers reach one mode):
//     std::logic_error.
//   - keyboard is no terminal: nothing is noted, set or restored, no handler installed;
//     every call does nothing (Held() is false).
//   - A mode change interrupted by a signal is retried; one the terminal refuses (it went
//     away) is given up silently: there is nothing left to restore.
//
// Choices made where the interface leaves them open:
//   - Keys one at a time means canonical input and echo off; signals from keys (Ctrl+C,
//     Ctrl+Z) and the output settings stay as the user had them.
//   - Suspend does nothing when SIGTSTP was ignored at the start (no job control to give
//     the terminal back to).

#include <termios.h>

namespace qrvn::term {

enum class SignalResponse { AtOnce, AtNextWait };

enum class KeyRead {
    Waiting,  // a read waits for a key and takes one key press
    Polling,  // a read returns at once, with what keys are waiting (maybe none)
};

class KeyboardMode {
public:
    KeyboardMode(int keyboard, SignalResponse response);
    // Puts the start mode back and every signal's disposition as it was found.
    ~KeyboardMode();
    KeyboardMode(const KeyboardMode&) = delete;
    KeyboardMode& operator=(const KeyboardMode&) = delete;

    bool Held() const;

    // Keys one at a time, not echoed, read as read says.
    void ReadKeys(KeyRead read);
    // Back to the start mode: typed lines, echoed.
    void ReadLines();
    // For a program that sets the terminal's mode itself (a curses library): the mode the
    // terminal has now is the program's mode, set again when it continues after a stop.
    void KeepCurrentMode();

    // Whether the keyboard has hung up (poll reports a hang-up, an error or a closed
    // descriptor; nothing is read and nothing waited for); if so, acts as SIGHUP would
    // (see the signal policy above): AtOnce the program ends here, AtNextWait SIGHUP is
    // noted as the ending signal. False when keyboard is no terminal.
    bool CheckHangUp();

    // AtNextWait: the ending signal noted, 0 when none.
    int EndingSignal() const;
    // AtNextWait: Ctrl+Z was pressed (or SIGTSTP sent) and the program has not stopped yet.
    bool StopAsked() const;
    // True once after each continue (SIGCONT), then false until the next.
    bool Continued();
    // Puts the start mode back and stops the program as Ctrl+Z would; returns when it
    // continues, with the program's mode set again (or at once, in the start mode, when
    // the kernel discards the stop: no job control).
    void Suspend();

    // While it lives another program has the terminal (see the signal policy above).
    class Lent {
    public:
        ~Lent();
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;

    private:
        friend class KeyboardMode;
        Lent();
    };
    [[nodiscard]] Lent LendTerminal();
};

}  // namespace qrvn::term
