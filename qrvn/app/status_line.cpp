/*
 * Writes the given text into the window's txtStatus box.
 */
#include "app/status_line.h"

#include "app/program_state.h"

namespace qrvn::app {

void SetStatus(const std::string& text) { Window().SetText(control::txtStatus, text); }

}  // namespace qrvn::app
