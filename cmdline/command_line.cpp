/*
 * Turns a program's arguments into the options to run with or an exit status to end with at once.
 * ReadCommandLine parses them, hands a parse failure to AnswerUsageError, and otherwise answers
 * --help before --version through Answer. Whether that answer reached standard output is left to
 * FinishStandardOutput, which also reports a failure.
 */
#include "cmdline/command_line.h"

#include <cstdio>

#include "cmdline/program_messages.h"

namespace qrvn::cmdline {

namespace {

// Writes text on standard output and gives the exit status of the answer.
int Answer(const ProgramText& program, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // A write that failed, found either now or by the final flush, turns the answer's status into
    // 1.
    return FinishStandardOutput(program.name) ? 0 : 1;
}

}  // namespace

std::string VersionText(std::string_view name) { return std::string(name) + " (Quorvane) " QRVN_VERSION "\n"; }

CommandLine ReadCommandLine(const ProgramText& program, std::span<const OptionSpec> options,
                            const std::vector<std::string>& arguments, Words words) {
    CommandLine commandLine;
    try {
        commandLine.options = ParseOptions(options, arguments, words);
    } catch (const UsageError& error) {
        commandLine.endWith = AnswerUsageError(program, error);
        return commandLine;
    }
    // Reached only after parsing succeeded, so "--help --colour" is refused as a wrong command
    // line rather than answered with the help. Has takes the full name, which parsing stores even
    // for a shortened "--he".
    if (commandLine.options.Has(HelpOption.name)) {
        commandLine.endWith = Answer(program, program.help);
    } else if (commandLine.options.Has(VersionOption.name)) {
        commandLine.endWith = Answer(program, VersionText(program.name));
    }
    return commandLine;
}

int AnswerUsageError(const ProgramText& program, const UsageError& error) {
    ReportFailure(program.name, "", error.what());
    const std::string hint = std::string(program.usage) + "Try '" + std::string(program.name) + " --help' for more.\n";
    std::fwrite(hint.data(), 1, hint.size(), stderr);
    return ExitUsage;
}

}  // namespace qrvn::cmdline
