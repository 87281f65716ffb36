#pragma once
// The printer: the system's default print destination.

#include <string>

namespace qrvn::app {

// Hands bytes unchanged to the default destination through `lp -s -o raw` (found on
// PATH, which honours LPDEST and PRINTER), feeding them on its standard input. True when
// lp took them; false when it could not be started or reported a failure.
bool PrintRaw(const std::string& bytes);

}  // namespace qrvn::app
