// QRVNGEN: builds the zip code database QRVN.DBZ from the import files QRVN1.DAT to
// QRVN5.DAT, in the current directory or, installed, in the installation's folders
// (build_run.h); with --update brings the import files' changes into the database,
// keeping the users' corrections (update_run.h); with --changes lists the users' changes
// (changes_run.h).
// Exit status 0 when the run ends by itself (for --update: the update is committed,
// whatever conflicts it lists), 1 on a failure, whose message goes to standard error
// after the program's name and the file it concerns, where known (the database, an
// import file that cannot be opened), and 1 as well when its texts could not be written
// (cmdline/program_messages.h: a full disk is said, a closed pipe is not); 2 for a wrong
// command line (cmdline/command_line.h).
// A reader of its output that goes away never cuts a run short: SIGPIPE is ignored.
// --help and --version answer without asking or building anything.
//
// Command line: no option (the build, after YES); --update; --changes [--format=csv|json].
// --format with anything but --changes, a format other than csv or json, and --update with
// --changes are wrong command lines.

#include <csignal>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "cmdline/command_line.h"
#include "cmdline/program_messages.h"
#include "qrvngen/build_run.h"
#include "qrvngen/changes_run.h"
#include "qrvngen/console.h"
#include "qrvngen/run_error.h"
#include "qrvngen/update_run.h"
#include "qrvs/row_writer.h"
#include "store/store.h"

namespace {

constexpr const char* ProgramName = "qrvngen";

const qrvn::cmdline::ProgramText Program{
    ProgramName,
    "Usage: qrvngen [OPTION]\n"
    "       qrvngen --update\n"
    "       qrvngen --changes [--format=csv|json]\n",
    "Usage: qrvngen [OPTION]\n"
    "       qrvngen --update\n"
    "       qrvngen --changes [--format=csv|json]\n"
    "Build the Quorvane database QRVN.DBZ from the import files QRVN1.DAT to\n"
    "QRVN5.DAT, once YES has been typed: installed, in the installation's folders,\n"
    "else in the current folder. The new database replaces the old one only when it\n"
    "is complete, and with it every correction made to the old one since it was built.\n"
    "\n"
    "  --update     apply what changed in the import files since the last import,\n"
    "               keeping every row users corrected or added; list each shipped\n"
    "               change not applied, then a summary line\n"
    "  --changes    list every row users added, changed or deleted since the last\n"
    "               import, beside the shipped values\n"
    "  --format=F   the list's format: csv (the default) or json\n"
    "  --help       show this help and end\n"
    "  --version    show the version and end\n"
    "\n"
    "Exit status: 0 the run ended by itself (built, declined or stopped; updated, with\n"
    "or without conflicts; listed), 1 a failure (said on standard error; nothing\n"
    "changed), 2 a wrong command line.\n"
    "\n"
    "Examples:\n"
    "  echo YES | qrvngen\n"
    "  qrvngen --update\n"
    "  qrvngen --changes --format=json > corrections.json\n"};

constexpr qrvn::cmdline::OptionSpec Options[] = {
    qrvn::cmdline::HelpOption, qrvn::cmdline::VersionOption, {"update", false}, {"changes", false}, {"format", true}};

// What the command line asks for.
struct Request {
    std::function<void()> run;  // the run of --update or --changes; none for the build
};

Request RequestOf(const qrvn::cmdline::ParsedOptions& options) {
    using qrvn::cmdline::UsageCode;
    using qrvn::cmdline::UsageError;
    const std::optional<std::string> format = options.Value("format");
    if (options.Has("update") && options.Has("changes")) {
        throw UsageError(UsageCode::BadValue, "--update and --changes are two runs: give one");
    }
    if (format && !options.Has("changes")) throw UsageError(UsageCode::BadValue, "--format goes with --changes");
    if (options.Has("update")) return {[] { qrvn::RunUpdate(); }};
    if (!options.Has("changes")) return {};
    if (format && *format != "csv" && *format != "json") {
        throw UsageError(UsageCode::BadValue,
                         "unknown format '" + qrvn::cmdline::ShownArgument(*format) + "' (csv or json)");
    }
    const qrvn::ChangesFormat chosen = format == "json" ? qrvn::ChangesFormat::Json : qrvn::ChangesFormat::Csv;
    return {[chosen] { qrvn::RunChanges(chosen); }};
}

// Runs run, ending with its exit status: its failure reported, after end.
int Ended(const std::function<void()>& run, const std::function<void()>& end, const std::function<int()>& outputError) {
    try {
        run();
        return qrvn::cmdline::FinishStandardOutput(ProgramName, outputError()) ? 0 : 1;
    } catch (const qrvn::RunError& failure) {
        end();
        qrvn::cmdline::ReportFailure(ProgramName, failure.Place(), failure.what());
        return 1;
    } catch (const std::exception& failure) {
        end();
        return qrvn::cmdline::ReportEndingFailure(ProgramName, failure, qrvn::DatabasePath);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const qrvn::cmdline::CommandLine commandLine = qrvn::cmdline::ReadCommandLine(
        Program, Options, std::vector<std::string>(argv + 1, argv + argc), qrvn::cmdline::Words::Refused);
    if (commandLine.endWith) return *commandLine.endWith;
    Request request;
    try {
        request = RequestOf(commandLine.options);
    } catch (const qrvn::cmdline::UsageError& wrong) {
        return qrvn::cmdline::AnswerUsageError(Program, wrong);
    }
    std::signal(SIGPIPE, SIG_IGN);
    if (request.run) return Ended(request.run, [] { qrvn::CloseAll(); }, [] { return qrvn::quick::DataWriteError(); });
    qrvn::Console console;
    return Ended(
        [&console] {
            qrvn::RunGenerator(console);
            console.Flush();
        },
        [&console] {
            console.Flush();
            qrvn::CloseAll();
        },
        [&console] { return console.WriteError(); });
}
