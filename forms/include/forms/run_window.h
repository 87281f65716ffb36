#pragma once
// Running the window on the program's terminal (curses).
//
//     qrvn::forms::Form window(spec, bindings, qrvn::forms::TerminalDialogs());
//     return qrvn::forms::RunWindow(window, [] { /* close every open file */ });

#include <functional>
#include <stdexcept>

#include "forms/form.h"

namespace qrvn::forms {

// The dialogs shown on the terminal while RunWindow runs: centred and modal, drawn over
// the window (or over the empty screen before the window is shown). LendTerminal hands
// the terminal to another program and redraws afterwards; meanwhile Ctrl+C and Ctrl+Backslash
// reach that program alone. Await keeps the window alive while another program runs:
// keys are read (its notice box, shown after a moment, takes them), a resize redraws,
// an ending signal ends the program. A character beyond Latin-1 typed into the input box
// is refused with a message box. Build the window's Form with it. Asking for a box
// outside RunWindow throws std::logic_error.
Dialogs& TerminalDialogs();

// Starts the terminal (raw keys, keypad, mouse), loads the window (its load event runs
// and may show dialogs before the window is visible), makes it visible and delivers
// keys and clicks to it until the program ends (EndProgram, or the window closed by its
// control-menu box or Alt+F4). The terminal is restored, then onEnd runs (close every
// open file there) and the exit status is returned: 0.
//
// - Without a terminal on standard input and output, throws TerminalUnusable saying so,
//   at once, loading nothing; the caller prints the message (after its name).
// - An exception from the window's commands restores the terminal, runs onEnd (a
//   failure in it is ignored) and propagates, for the caller to print its message.
// - A signal that ends a program (SIGTERM, SIGHUP, SIGINT from outside: keys come in
//   raw; see term/keyboard_mode.h): at the next wait for a key, or in a wait for another
//   program (Await), the terminal is restored, onEnd runs and 128 + the signal number is
//   returned. A terminal that has hung up counts as SIGHUP, whether the signal came or not.
// - Without cursor addressing (TERM=dumb) or with an unknown TERM: throws
//   TerminalUnusable saying so, at once, loading nothing and drawing nothing.
// - A terminal smaller than 80x24 shows a notice instead until it is made large enough;
//   leaving from the notice (Alt+F4, Ctrl+Q, F10 then Enter) restores the terminal, runs
//   onEnd and returns 0, also while a command waits in a dialog.
int RunWindow(Form& form, const std::function<void()>& onEnd);

// The terminal cannot show the window; what() says why and what to do.
class TerminalUnusable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qrvn::forms
