// Fuzzes the quick-search command's request: the input is its arguments, separated by
// NULs (which no argument can hold). Checks the contract of command_text.h on the
// command text and the search text split from it.
//
// The command text is in capitals (no a-z), has no blank at either end and stays the
// same when taken as a command line again. With a comma in it, the city and the state
// are the texts on either side of its first comma, trimmed; without one there is no
// search.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "quick/command_text.h"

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
    const std::optional<qrvn::quick::SearchText> search = qrvn::quick::ParseSearchText(commandText);
    const std::size_t comma = commandText.find(',');
    Require(search.has_value() == (comma != std::string::npos));
    if (!search) return;
    Require(search->city == qrvn::quick::TrimBlanks(commandText.substr(0, comma)));
    Require(search->state == qrvn::quick::TrimBlanks(commandText.substr(comma + 1)));
    Require(IsTrimmed(search->city) && IsTrimmed(search->state));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string commandText = qrvn::quick::CommandText(SplitAtNuls(input));
    Require(!HasSmallLetter(commandText));
    Require(IsTrimmed(commandText));
    Require(qrvn::quick::CommandText({commandText}) == commandText);
    CheckSearchText(commandText);
    return 0;
}
