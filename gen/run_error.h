#pragma once
// A failure of the generator's own steps (reading and parsing the import files). Like a
// StoreError it ends the run: what() is exactly one of the messages below, which the
// program prints on standard error before it exits with status 1.

#include <stdexcept>
#include <string>

namespace qrvn {

namespace RunMessage {
inline constexpr const char* IllegalFunctionCall = "Illegal function call";
inline constexpr const char* SubscriptOutOfRange = "Subscript out of range";
inline constexpr const char* FileNotFound = "File not found";
}  // namespace RunMessage

class RunError : public std::runtime_error {
public:
    explicit RunError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qrvn
