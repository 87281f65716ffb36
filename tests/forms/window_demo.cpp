// A small program that runs the main window on the terminal with stand-in commands, so
// that the terminal layer can be driven end to end without the store:
//   load          asks "Create Data Base File Now?" when the file ask-at-start exists
//                 (No ends the program before the window is shown)
//   buttons       write "Next" / "Previous" into txtStatus
//   txtZipCode    keeps at most five characters, no trailing blanks
//   Data > Top    fails with "Demo failure"
//   Reports > Single Entry   lends the terminal to a shell that prompts "lent>" and
//                            reads a line (started and awaited as QRVN starts QRVNGEN)
//   Search > Zip Code        asks for a zip code and shows "found <text>" in txtCity
//   Info > Program Version   the version box
//   Quit > Confirm           ends the program
// It writes its process id to demo.pid and, when it closes its files, "closed" to demo.end.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "forms/run_window.h"
#include "window/frm_main.h"

#ifdef __SANITIZE_ADDRESS__
// Under TERM=linux the curses library loads the console mouse client at run time and
// unloads it again; the client keeps a few bytes to the end, not a leak of ours. Its frames
// are found only by the slow unwinder, once the library is gone.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:mousemask_sp\n"; }
#endif

namespace {

void RunPromptingShell() {
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", "printf 'lent> '; read line", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

using qrvn::forms::Binding;
using qrvn::forms::Event;
using qrvn::forms::Form;

int main() {
    std::ofstream("demo.pid") << getpid() << '\n';
    Form* window = nullptr;
    const std::vector<Binding> bindings = {
        {"frmMain", Event::Load,
         [&] {
             if (std::ifstream("ask-at-start") &&
                 window->MessageBox("Create Data Base File Now?", qrvn::forms::ButtonsYesNo, "Build Database") !=
                     qrvn::forms::AnswerYes)
                 window->EndProgram();
         }},
        {"cmdNext", Event::Pressed, [&] { window->SetText("txtStatus", "Next"); }},
        {"CmdPrevious", Event::Pressed, [&] { window->SetText("txtStatus", "Previous"); }},
        {"txtZipCode", Event::TextChanged,
         [&] {
             std::string text = window->GetText("txtZipCode");
             text.erase(text.find_last_not_of(' ') + 1);
             window->SetText("txtZipCode", text.substr(0, 5));
         }},
        {"mnuTop", Event::Chosen, [] { throw std::runtime_error("Demo failure"); }},
        {"mnuSingleRpt", Event::Chosen, [&] { window->LendTerminal(RunPromptingShell); }},
        {"mnuSearchZipCode", Event::Chosen,
         [&] { window->SetText("txtCity", "found " + window->InputBox("Find what zip code?")); }},
        {"mnuInfoVersion", Event::Chosen,
         [&] { window->MessageBox("       The Quorvane v1.0", qrvn::forms::ButtonsOk); }},
        {"mnuQuitConfirm", Event::Chosen, [&] { window->EndProgram(); }},
    };
    Form form(qrvn::FrmMain(), bindings, qrvn::forms::TerminalDialogs());
    window = &form;
    try {
        return qrvn::forms::RunWindow(form, [] { std::ofstream("demo.end") << "closed\n"; });
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
