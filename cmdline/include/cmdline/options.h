#pragma once
// GNU-style long options.
//
// "--name" is an option; one that takes a value has it as "--name=value" or as the next
// argument ("--name value"). A name may be shortened to any beginning that only one
// option has ("--form=csv" for --format). "--" ends the options: every argument after it
// is a word, even one that begins with "-". Options and words may come in any order;
// the words keep theirs.
//
// Failures (ParseOptions throws UsageError, usage_error.h):
//   an argument beginning with "-" that is no option ("--colour", "-x", "-") . UnknownOption
//   a shortened name that more than one option begins with .................. AmbiguousOption
//   an option that takes a value as the last argument ........................ MissingValue
//   "--name=value" for an option that takes no value ......................... UnexpectedValue
//   the same option twice .................................................... RepeatedOption
//   a word where the program takes none ...................................... UnexpectedWord
//
// Choices made where GNU conventions leave room:
//   - There are no one-letter options: the programs' words never begin with "-", and a
//     long name says what it does.
//   - An option given twice is refused, not decided by its last value: "--zip 1 --zip 2"
//     is more likely a mistake than a wish.
//   - "--name value" takes the next argument as the value even when it begins with "-".

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qrvn::cmdline {

struct OptionSpec {
    std::string_view name;  // without the leading "--"
    bool takesValue;
};

enum class Words { Taken, Refused };

class ParsedOptions {
public:
    // Whether the option of that (full) name was given.
    bool Has(std::string_view name) const;
    // The value given to an option that takes one; nothing when it was not given.
    std::optional<std::string> Value(std::string_view name) const;
    // Whether any option was given.
    bool Any() const { return !given_.empty(); }
    // The arguments that are no options, in their order.
    const std::vector<std::string>& WordArguments() const { return words_; }

private:
    friend ParsedOptions ParseOptions(std::span<const OptionSpec>, const std::vector<std::string>&, Words);
    std::vector<std::pair<std::string, std::string>> given_;  // full name and value
    std::vector<std::string> words_;
};

ParsedOptions ParseOptions(std::span<const OptionSpec> options, const std::vector<std::string>& arguments,
                           Words words);

}  // namespace qrvn::cmdline
