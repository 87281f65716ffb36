#pragma once
// The status line, txtStatus: the program writes it and never reads it.

#include <string>

namespace qrvn::app {

namespace status {
inline const std::string EndOfFile = "EOF";
inline const std::string BeginningOfFile = "BOF";
inline const std::string Adding = "Adding";
inline const std::string Updating = "Updating";
inline const std::string Deleting = "Deleting";
inline const std::string Clear;
}  // namespace status

void SetStatus(const std::string& text);

}  // namespace qrvn::app
