/*
 * Gives each RunCode its message and makes copies of a failure tied to a place.
 */
#include "gen/run_error.h"

#include <cerrno>
#include <cstring>

namespace qrvn {

namespace {

const char* MessageOf(RunCode code) {
    switch (code) {
    case RunCode::IllegalFunctionCall: return RunMessage::IllegalFunctionCall;
    case RunCode::SubscriptOutOfRange: return RunMessage::SubscriptOutOfRange;
    case RunCode::FileNotFound: return RunMessage::FileNotFound;
    case RunCode::SystemFailure: break;
    }
    // SystemFailure without an errno reads as the system's text for EIO.
    return std::strerror(EIO);  // a system failure whose cause was not given
}

}  // namespace

RunError::RunError(RunCode code) : RunError(code, MessageOf(code)) {}

RunError RunError::FromSystem(int error) { return RunError(RunCode::SystemFailure, std::strerror(error)); }

// Returns a copy with place_ set; this failure keeps its own place.
RunError RunError::At(std::string place) const {
    RunError placed = *this;
    placed.place_ = std::move(place);
    return placed;
}

}  // namespace qrvn
