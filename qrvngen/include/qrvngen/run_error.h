#pragma once
// A failure of the generator's own steps (reading and parsing the import files). Like a
// StoreError it ends the run: the program prints what() on standard error, after the
// file it concerns where it knows one (Place: the import file whose opening, reading or
// line failed), and exits with status 1. Callers branch
// on the code (Is), never on the text.
//
//   a moved character code outside 0..255 ........... IllegalFunctionCall "Illegal function call"
//   a line whose first 20 fields are all non-empty ... SubscriptOutOfRange "Subscript out of range"
//   a missing import file ............................ FileNotFound        "File not found"
//   a line that would store a control character
//   (codes 0-31, 127, 128-159) in a column ........... ControlCharacter    "Control character (code
//                                                                          N) in a field of line L",
//                                                                          at the import file
//   --changes on a database with no last import ..... NoLastImport        "No last import is kept:
//                                                                          qrvngen --update keeps
//                                                                          one", at the database
//   any other failure of the system (no permission,
//   a read error) .................................... SystemFailure       the system's description
//                                                                          of the cause (strerror)

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qrvn {

enum class RunCode {
    IllegalFunctionCall,
    SubscriptOutOfRange,
    FileNotFound,
    ControlCharacter,
    NoLastImport,
    SystemFailure,
};

namespace RunMessage {
inline constexpr const char* IllegalFunctionCall = "Illegal function call";
inline constexpr const char* SubscriptOutOfRange = "Subscript out of range";
inline constexpr const char* FileNotFound = "File not found";
inline constexpr const char* NoLastImport = "No last import is kept: qrvngen --update keeps one";
}  // namespace RunMessage

class RunError : public std::runtime_error {
public:
    // A failure with its code's own message (not ControlCharacter or SystemFailure).
    explicit RunError(RunCode code);
    // SystemFailure for the system's error number (errno).
    static RunError FromSystem(int error);
    // ControlCharacter at the import file file: its line number line (counted from 1)
    // holds the control character code in a field it stores.
    static RunError ControlCharacterIn(const std::string& file, std::int64_t line, unsigned char code);

    RunCode Code() const { return code_; }
    bool Is(RunCode code) const { return code_ == code; }

    // The same failure, concerning the file place (an import file that cannot be opened,
    // or whose line is refused).
    RunError At(std::string place) const;
    // The file the failure concerns; empty when it is not known.
    const std::string& Place() const { return place_; }

private:
    RunError(RunCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    RunCode code_;
    std::string place_;
};

}  // namespace qrvn
