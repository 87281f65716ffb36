// QRVN, the main program: the window frmMain with its commands, on the terminal. Every
// open file is closed when the window ends; a terminal that cannot show the window, or
// a failure that no command handles, ends the program (once the terminal is restored)
// with status 1 and its message on standard error after the program's name (and, for a
// failure of the database, its place).
// --help and --version answer without opening the window (cmdline/command_line.h).

#include <exception>
#include <string>
#include <vector>

#include "app/bindings.h"
#include "app/program_state.h"
#include "cmdline/command_line.h"
#include "cmdline/program_messages.h"
#include "forms/run_window.h"
#include "store/store.h"
#include "window/frm_main.h"

namespace {

constexpr const char* ProgramName = "qrvn";

const qrvn::cmdline::ProgramText Program{
    ProgramName,
    "Usage: qrvn [OPTION]\n",
    "Usage: qrvn [OPTION]\n"
    "The Quorvane window on the terminal: look up, browse, correct and print the zip\n"
    "code table of the database QRVN.DBZ in the current folder. Without a database\n"
    "there, it offers to build one with qrvngen. The keys and menus: qrvn(1).\n"
    "\n"
    "  --help       show this help and end\n"
    "  --version    show the version and end\n"
    "\n"
    "Exit status: 0 the window was ended, 1 a failure (said on standard error).\n"};

}  // namespace

int main(int argc, char** argv) {
    const qrvn::cmdline::CommandLine commandLine = qrvn::cmdline::ReadCommandLine(
        Program, qrvn::cmdline::StandardOptions, std::vector<std::string>(argv + 1, argv + argc), qrvn::cmdline::Words::Refused);
    if (commandLine.endWith) return *commandLine.endWith;
    qrvn::forms::Form window(qrvn::FrmMain(), qrvn::app::BindingTable(), qrvn::forms::TerminalDialogs());
    qrvn::app::BeginRun(window);
    try {
        return qrvn::forms::RunWindow(window, [] { qrvn::CloseAll(); });
    } catch (const std::exception& failure) {
        return qrvn::cmdline::ReportEndingFailure(ProgramName, failure, qrvn::app::DatabasePath);
    }
}
