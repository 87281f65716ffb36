#pragma once
// The part of the command line that the three programs share: --help and --version,
// which answer on standard output and end the program touching nothing else, and the
// answer to a wrong command line.
//
// Exit statuses:
//   --help or --version shown ................................. 0
//   --help or --version could not be written (a full disk) .... 1, the failure on
//                                                                standard error
//   a wrong command line ...................................... 2: on standard error
//                                                                "NAME: MESSAGE", the
//                                                                usage text and a hint
//                                                                to --help
//
// Choices made here:
//   - --help wins over --version, and both over everything else on a right command
//     line: "qrvngen --help --version" shows the help and builds nothing.
//   - The version line is "NAME (Quorvane) VERSION", the project's version.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/options.h"
#include "cmdline/usage_error.h"

namespace qrvn::cmdline {

inline constexpr int ExitUsage = 2;

inline constexpr OptionSpec HelpOption{"help", false};
inline constexpr OptionSpec VersionOption{"version", false};
// The options of a program that takes no others.
inline constexpr OptionSpec StandardOptions[] = {HelpOption, VersionOption};

struct ProgramText {
    std::string_view name;   // the command as typed, "qrvs": begins every message
    std::string_view usage;  // the lines that show how to call the program
    std::string_view help;   // what --help shows
};

// "NAME (Quorvane) VERSION" and a line end.
std::string VersionText(std::string_view name);

// What the command line asks for: the options and words to run with, or an exit
// status to end with at once (the answer to --help or --version, or to a wrong command
// line, is written already).
struct CommandLine {
    ParsedOptions options;
    std::optional<int> endWith;
};

// Reads arguments (the program name left out) against options, which are to include
// HelpOption and VersionOption.
CommandLine ReadCommandLine(const ProgramText& program, std::span<const OptionSpec> options,
                            const std::vector<std::string>& arguments, Words words);

// Writes the answer to a wrong command line found after ReadCommandLine (a value the
// program refuses) and gives its exit status, ExitUsage.
int AnswerUsageError(const ProgramText& program, const UsageError& error);

}  // namespace qrvn::cmdline
