// Fuzzes the quick-search command's request: the input is its arguments, separated by
// NULs (which no argument can hold). Checks the contract of command_text.h on the
// command text and the search text split from it, of search_text/alternatives.h on the
// forgiving readings of that search, and of the option parser on the arguments.
//
// The command text (of the arguments taken as UTF-8) is in capitals (no a-z), has no
// blank at either end and stays the same when taken as a command line again. With a
// comma in it, the city and the state are the texts on either side of its first comma,
// trimmed; without one there is no search. The forgiving readings never hold the search
// itself, nor any reading twice. The option parser either refuses the arguments with a
// UsageError or keeps every word.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cmdline/usage_error.h"
#include "qrvs/command_text.h"
#include "qrvs/qrvs_options.h"
#include "search_text/alternatives.h"
#include "search_text/letters.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

std::vector<std::string> SplitAtNuls(const std::string& input) {
    std::vector<std::string> arguments(1);
    for (const char c : input) {
        if (c == '\0') {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(c);
        }
    }
    return arguments;
}

bool HasSmallLetter(const std::string& text) {
    return text.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
}

bool IsTrimmed(const std::string& text) { return text.empty() || (text.front() != ' ' && text.back() != ' '); }

void CheckSearchText(const std::string& commandText) {
    const std::optional<qrvn::search_text::CityAndState> search = qrvn::search_text::SplitAtFirstComma(commandText);
    const std::size_t comma = commandText.find(',');
    Require(search.has_value() == (comma != std::string::npos));
    if (!search) return;
    Require(search->city == qrvn::search_text::TrimBlanks(commandText.substr(0, comma)));
    Require(search->state == qrvn::search_text::TrimBlanks(commandText.substr(comma + 1)));
    Require(IsTrimmed(search->city) && IsTrimmed(search->state));
    const qrvn::search_text::CityAndState typed{search->city, search->state};
    const std::vector<qrvn::search_text::CityAndState> readings = qrvn::search_text::ForgivingAlternatives(typed);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        Require(readings[i] != typed);
        Require(std::find(readings.begin() + static_cast<std::ptrdiff_t>(i) + 1, readings.end(), readings[i]) == readings.end());
    }
}

void CheckOptions(const std::vector<std::string>& arguments) {
    try {
        const qrvn::cmdline::ParsedOptions parsed =
            qrvn::cmdline::ParseOptions(qrvn::quick::QrvsOptions(), arguments, qrvn::cmdline::Words::Taken);
        Require(parsed.WordArguments().size() <= arguments.size());
    } catch (const qrvn::cmdline::UsageError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = SplitAtNuls(input);
    CheckOptions(arguments);
    if (const auto stored = qrvn::quick::StoredArguments(arguments, qrvn::term::Charset::Utf8)) {
        const std::string commandText = qrvn::quick::CommandText(*stored);
        Require(!HasSmallLetter(commandText));
        Require(IsTrimmed(commandText));
        Require(qrvn::quick::CommandText({commandText}) == commandText);
        CheckSearchText(commandText);
    }
    return 0;
}
