// QRVNGEN: builds the zip code database QRVN.DBZ from the import files QRVN1.DAT to
// QRVN5.DAT, in the current directory or, installed, in the installation's folders.
// Exit status 0 when the run ends by itself, 1 on a failure, whose message goes to
// standard error after the program's name and the file it concerns, where known (the
// database, an import file that cannot be opened), and 1 as well when its texts could
// not be written (cmdline/program_messages.h: a full disk is said, a closed pipe is not).
// A reader of its output that goes away never cuts the build short: SIGPIPE is ignored,
// since a build ended halfway leaves a table without its indexes. --help and --version
// answer without asking or building anything (cmdline/command_line.h).

#include <csignal>
#include <exception>
#include <string>
#include <vector>

#include "cmdline/command_line.h"
#include "cmdline/program_messages.h"
#include "gen/build_run.h"
#include "gen/console.h"
#include "gen/run_error.h"
#include "store/store.h"

namespace {

constexpr const char* ProgramName = "qrvngen";

const qrvn::cmdline::ProgramText Program{
    ProgramName,
    "Usage: qrvngen [OPTION]\n",
    "Usage: qrvngen [OPTION]\n"
    "Build the Quorvane database QRVN.DBZ from the import files QRVN1.DAT to\n"
    "QRVN5.DAT, once YES has been typed: installed, in the installation's folders,\n"
    "else in the current folder. An existing database is deleted first, with every\n"
    "correction made to it since it was built.\n"
    "\n"
    "  --help       show this help and end\n"
    "  --version    show the version and end\n"
    "\n"
    "Exit status: 0 the run ended by itself (built, declined or stopped), 1 a failure\n"
    "(said on standard error).\n"
    "\n"
    "Example, unattended:\n"
    "  echo YES | qrvngen\n"};

}  // namespace

int main(int argc, char** argv) {
    const qrvn::cmdline::CommandLine commandLine = qrvn::cmdline::ReadCommandLine(
        Program, qrvn::cmdline::StandardOptions, std::vector<std::string>(argv + 1, argv + argc), qrvn::cmdline::Words::Refused);
    if (commandLine.endWith) return *commandLine.endWith;
    std::signal(SIGPIPE, SIG_IGN);
    qrvn::Console console;
    const auto endRun = [&console] {
        console.Flush();
        qrvn::CloseAll();
    };
    try {
        qrvn::RunGenerator(console);
        console.Flush();
        return qrvn::cmdline::FinishStandardOutput(ProgramName, console.WriteError()) ? 0 : 1;
    } catch (const qrvn::RunError& failure) {
        endRun();
        qrvn::cmdline::ReportFailure(ProgramName, failure.Place(), failure.what());
        return 1;
    } catch (const std::exception& failure) {
        endRun();
        return qrvn::cmdline::ReportEndingFailure(ProgramName, failure, qrvn::DatabasePath);
    }
}
