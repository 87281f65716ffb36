// QRVN, the main program: the window frmMain with its commands, on the terminal. Every
// open file is closed when the window ends; a failure that no command handles ends the
// program, once the terminal is restored, with its message on standard error.

#include <exception>
#include <iostream>

#include "app/bindings.h"
#include "app/program_state.h"
#include "forms/run_window.h"
#include "window/frm_main.h"
#include "store/store.h"

int main() {
    qrvn::forms::Form window(qrvn::FrmMain(), qrvn::app::BindingTable(), qrvn::forms::TerminalDialogs());
    qrvn::app::BeginRun(window);
    try {
        return qrvn::forms::RunWindow(window, [] { qrvn::CloseAll(); });
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
