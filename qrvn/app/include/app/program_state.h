#pragma once
// The main program's small global state: the window its commands work on, the one
// record buffer, the table handle and the names of the window's controls.

#include <string>

#include "forms/form.h"
#include "store/store.h"
#include "store/zip_table.h"

namespace qrvn::app {

// The zip code table stays open under this handle from start-up to the end of the run.
inline constexpr TableHandle MainTable = 1;

// The database file: QRVN.DBZ in the state folder of the installation, or in the
// current folder when the program runs from a ready folder (site/layout.h). Throws
// SiteError when the installation's layout file cannot be used.
std::string DatabasePath();

// Every multi-line message of the program is joined with it.
inline const std::string LineBreak = "\r\n";

// The one record in memory. Every record that travels between the table and the window
// passes through it; it holds the record last read or last collected.
extern ZipCodeRecord RecordBuffer;

// Starts a run on window: the commands work on it from now on, and the record buffer is
// empty (all blanks). Called once by the program entry before the window loads.
void BeginRun(forms::Form& window);
// The window of the run. Calling it before BeginRun is a programming error.
forms::Form& Window();

// The controls of frmMain that the commands read and write.
namespace control {
inline constexpr const char* frmMain = "frmMain";
inline constexpr const char* txtStatus = "txtStatus";
inline constexpr const char* txtCity = "txtCity";
inline constexpr const char* txtState = "txtState";
inline constexpr const char* txtZipCode = "txtZipCode";
inline constexpr const char* txtAreaCode = "txtAreaCode";
inline constexpr const char* cmdNext = "cmdNext";
inline constexpr const char* CmdPrevious = "CmdPrevious";
}  // namespace control

}  // namespace qrvn::app
