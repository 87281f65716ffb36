/*
 * Parses GNU-style long options against a list of OptionSpec. ParseOptions walks the arguments
 * once and resolves each typed name through OptionNamed. It fills the private lists of
 * ParsedOptions, which it alone can reach as a friend. Has and Value then search those lists by
 * full name. Each refusal is thrown as a UsageError at the first argument that breaks a rule.
 */
#include "cmdline/options.h"

#include <algorithm>

#include "cmdline/usage_error.h"

namespace qrvn::cmdline {

namespace {

std::string Quoted(const std::string& text) { return "'" + ShownArgument(text) + "'"; }

std::string OptionQuoted(std::string_view name) { return "'--" + std::string(name) + "'"; }

// The option that name (as typed, without "--") stands for: the one of that name, else
// the only one whose name begins with it.
const OptionSpec& OptionNamed(std::span<const OptionSpec> options, std::string_view name, const std::string& argument) {
    // Returns at the first exact match. A second option beginning with the name, met before that
    // match, throws at once. For options format and form with "form" typed, format is noted first,
    // then form returns as exact.
    const OptionSpec* found = nullptr;
    for (const OptionSpec& option : options) {
        if (option.name == name) return option;
        // An empty name, from "--=x", matches no option by beginning and so ends as UnknownOption.
        if (!name.empty() && option.name.starts_with(name)) {
            if (found != nullptr) throw UsageError(UsageCode::AmbiguousOption, "option " + Quoted(argument) + " is ambiguous");
            found = &option;
        }
    }
    if (found == nullptr) throw UsageError(UsageCode::UnknownOption, "unknown option " + Quoted(argument));
    return *found;
}

}  // namespace

bool ParsedOptions::Has(std::string_view name) const {
    return std::any_of(given_.begin(), given_.end(), [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> ParsedOptions::Value(std::string_view name) const {
    for (const auto& [givenName, value] : given_) {
        // Only the first entry is looked at: ParseOptions refuses a repeated option, so there is
        // never a second.
        if (givenName == name) return value;
    }
    return std::nullopt;
}

ParsedOptions ParseOptions(std::span<const OptionSpec> options, const std::vector<std::string>& arguments,
                           Words words) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After "--", even "-x" or a second "--" is a word, and Words::Refused still throws on it.
        if (optionsEnded || !argument.starts_with("-")) {
            if (words == Words::Refused) {
                throw UsageError(UsageCode::UnexpectedWord, "unexpected argument " + Quoted(argument));
            }
            parsed.words_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Catches single-dash arguments, such as "-x" and a lone "-".
        if (!argument.starts_with("--")) throw UsageError(UsageCode::UnknownOption, "unknown option " + Quoted(argument));
        const std::size_t equals = argument.find('=');
        // For "--form=csv", equals is 6, so the name is the 4 characters "form". The argument
        // quoted in a failure is "--form", without its value.
        const std::string_view typedName = std::string_view(argument).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionSpec& option = OptionNamed(options, typedName, argument.substr(0, equals));
        // Checked by full name, so "--form=a --format=b" counts as the same option given twice.
        if (parsed.Has(option.name)) {
            throw UsageError(UsageCode::RepeatedOption, "option " + OptionQuoted(option.name) + " is given twice");
        }
        std::string value;
        if (equals != std::string::npos) {
            if (!option.takesValue) {
                throw UsageError(UsageCode::UnexpectedValue, "option " + OptionQuoted(option.name) + " takes no value");
            }
            value = argument.substr(equals + 1);
        } else if (option.takesValue) {
            if (i + 1 == arguments.size()) {
                throw UsageError(UsageCode::MissingValue, "option " + OptionQuoted(option.name) + " needs a value");
            }
            // Takes the next argument whatever it holds, even "--" or "-x", and skips it as an
            // argument of its own.
            value = arguments[++i];
        }
        // An option taking no value is stored with an empty value.
        parsed.given_.emplace_back(std::string(option.name), std::move(value));
    }
    return parsed;
}

}  // namespace qrvn::cmdline
