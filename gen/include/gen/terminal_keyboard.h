#pragma once
// The keyboard of the terminal on standard input, in one of two modes: typed lines
// (the mode the terminal had when the program started: echoed, given at Enter) or keys
// at once (not echoed, each key press readable without waiting). Whatever way the
// program ends, the terminal is left in the mode it had at the start: the destructor
// restores it, and so do SIGINT, SIGTERM, SIGHUP and SIGQUIT before they end the
// program as they normally would.
//
// Only one TerminalKeyboard may exist at a time, and only while standard input is a
// terminal.

#include <termios.h>

namespace qrvn {

class TerminalKeyboard {
public:
    TerminalKeyboard();
    ~TerminalKeyboard();
    TerminalKeyboard(const TerminalKeyboard&) = delete;
    TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

    // Switches to keys at once (staying there) and takes every byte that a waiting key
    // press sent (several for keys such as arrows), without waiting. False when no key
    // press waits.
    bool TakeKeyPress();
    // Switches back to typed lines (does nothing when already there).
    void TypedLines();

private:
    void KeysAtOnce();

    termios keysAtOnce_{};
    bool atOnce_ = false;
};

}  // namespace qrvn
