#pragma once
// A wrong command line: a code to branch on and, as what(), the message shown after the
// program's name. Any argument quoted in the message is shown as ShownArgument gives it.

#include <stdexcept>
#include <string>

namespace qrvn::cmdline {

enum class UsageCode {
    UnknownOption,    // "unknown option 'ARG'"
    AmbiguousOption,  // "option 'ARG' is ambiguous"
    MissingValue,     // "option '--NAME' needs a value"
    UnexpectedValue,  // "option '--NAME' takes no value"
    RepeatedOption,   // "option '--NAME' is given twice"
    UnexpectedWord,   // "unexpected argument 'ARG'"
    BadValue,         // a value the program refuses, in the program's own words
    NoRequest,        // a command line that asks for nothing, in the program's own words
};

class UsageError : public std::runtime_error {
public:
    UsageError(UsageCode code, const std::string& message) : std::runtime_error(message), code_(code) {}

    UsageCode Code() const { return code_; }
    bool Is(UsageCode code) const { return code_ == code; }

private:
    UsageCode code_;
};

// argument (typed text, in the locale's character set) as a message may show it: a
// character of Latin-1 as the terminal shows it, every control character and every
// byte that is not such a character as a visible escape (\x1B), so that nothing typed
// can act on the terminal that reads the message.
std::string ShownArgument(const std::string& argument);

}  // namespace qrvn::cmdline
