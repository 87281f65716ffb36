#pragma once
// Where the quick-search command finds the database: beside its own program file.

#include <string>

namespace qrvn::quick {

// The full path of the running program as the system recorded it; empty where the
// system cannot tell.
std::string ProgramPath();

// The directory of programPath followed by "QRVN.DBZ"; just "QRVN.DBZ" (the current
// directory) when programPath is empty or names no directory.
std::string DatabasePathBeside(const std::string& programPath);

}  // namespace qrvn::quick
