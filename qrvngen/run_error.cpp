/*
 * Builds the program's run errors from a stock code, from a system error number, or for a control
 * character in an import line. At returns a placed copy, so an error is built and placed in one
 * expression.
 */
#include "qrvngen/run_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qrvn {

namespace {

const char* MessageOf(RunCode code) {
    switch (code) {
    case RunCode::IllegalFunctionCall: return RunMessage::IllegalFunctionCall;
    case RunCode::SubscriptOutOfRange: return RunMessage::SubscriptOutOfRange;
    case RunCode::FileNotFound: return RunMessage::FileNotFound;
    case RunCode::NoLastImport: return RunMessage::NoLastImport;
    case RunCode::ControlCharacter:
    case RunCode::SystemFailure: break;
    }
    // ControlCharacter and SystemFailure get their messages from ControlCharacterIn and
    // FromSystem; built from the bare code, either shows the system's EIO text.
    return std::strerror(EIO);  // a failure whose details were not given
}

}  // namespace

RunError::RunError(RunCode code) : RunError(code, MessageOf(code)) {}

RunError RunError::FromSystem(int error) { return RunError(RunCode::SystemFailure, std::strerror(error)); }

RunError RunError::At(std::string place) const {
    RunError placed = *this;
    placed.place_ = std::move(place);
    return placed;
}

RunError RunError::ControlCharacterIn(const std::string& file, std::int64_t line, unsigned char code) {
    constexpr const char* format = "Control character (code %d) in a field of line %lld";
    const long long number = line;
    // The first call only measures; the second writes into the sized string, using the room
    // std::string keeps for its terminating null.
    const int length = std::snprintf(nullptr, 0, format, code, number);
    std::string message(static_cast<std::size_t>(std::max(length, 0)), '\0');
    std::snprintf(message.data(), message.size() + 1, format, code, number);
    return RunError(RunCode::ControlCharacter, message).At(file);
}

}  // namespace qrvn
