// QRVN, the main program: the window frmMain with its commands, on the terminal. Every
// open file is closed when the window ends; a terminal that cannot show the window, or
// a failure that no command handles, ends the program (once the terminal is restored)
// with status 1 and its message on standard error after the program's name (and, for a
// failure of the database, its place). The causes of the store's refusals of edits come
// on standard error too once the terminal is restored, before that message (see
// app/refusal.h for why there):
//   qrvn: host=db port=5432 dbname=zips: Bad file mode: permission denied for table QorvInfo
// --help and --version answer without opening the window (cmdline/command_line.h).

#include <exception>
#include <string>
#include <vector>

#include "app/bindings.h"
#include "app/program_state.h"
#include "app/refusal.h"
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
    "code table of the database QRVN.DBZ: installed, in the installation's state\n"
    "folder, else in the current folder. Without a database there, it offers to\n"
    "build one with qrvngen. The keys and menus: qrvn(1).\n"
    "\n"
    "  --help       show this help and end\n"
    "  --version    show the version and end\n"
    "\n"
    "Exit status: 0 the window was ended, 1 a failure (said on standard error).\n"};

// Writes the causes of the refusals of this run on standard error.
void ReportRefusals() {
    for (const std::string& described : qrvn::app::RefusalCauses()) {
        qrvn::cmdline::ReportFailure(ProgramName, qrvn::DatabaseLocation(qrvn::app::DatabasePath()), described);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const qrvn::cmdline::CommandLine commandLine = qrvn::cmdline::ReadCommandLine(
        Program, qrvn::cmdline::StandardOptions, std::vector<std::string>(argv + 1, argv + argc), qrvn::cmdline::Words::Refused);
    if (commandLine.endWith) return *commandLine.endWith;
    qrvn::forms::Form window(qrvn::FrmMain(), qrvn::app::BindingTable(), qrvn::forms::TerminalDialogs());
    qrvn::app::BeginRun(window);
    try {
        const int status = qrvn::forms::RunWindow(window, [] { qrvn::CloseAll(); });
        ReportRefusals();
        return status;
    } catch (const std::exception& failure) {
        ReportRefusals();
        return qrvn::cmdline::ReportEndingFailure(ProgramName, failure, qrvn::app::DatabasePath);
    }
}
