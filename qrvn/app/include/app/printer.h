#pragma once
// The printer: the system's default print destination, through its spooler.

#include <chrono>
#include <string>

namespace qrvn::app {

// How long the spooler may take to accept a document before it is given up.
inline constexpr std::chrono::seconds SpoolerLimit{30};

// Hands text, exactly as it is, to the default destination as a plain-text document:
// `lp -s -o document-format=text/plain` (found on PATH; LPDEST, PRINTER and CUPS_SERVER
// choose the destination and its spooler), the text fed on lp's standard input. The
// spooler converts it for whatever the printer speaks. The window stays alive while lp
// runs (Form::Await): after a moment a box says that it waits for the spooler, and its
// Cancel stops the wait.
//
// True when lp took the document; false when lp could not be started, reported a
// failure (no scheduler, no destination, a queue that refuses jobs), was cancelled, or
// had not finished within SpoolerLimit: lp is then stopped.
bool PrintText(const std::string& text);

}  // namespace qrvn::app
