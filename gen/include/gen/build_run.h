#pragma once
// The generator's run: asks for YES, then deletes any QRVN.DBZ, creates the zip code
// table, inserts one row per line of QRVN1.DAT to QRVN5.DAT (while it has no index),
// and builds the indexes ZIP, STATE and AreaCode. Installed, the database is in the
// installation's state folder and the import files in its data folder; run from a ready
// folder, both are in the current folder (site/layout.h).
// A key pressed during the import asks "Quit?"; an answer with a Y in it ends the run
// there.

#include "gen/console.h"

#include <string>

namespace qrvn {

// The database the generator builds: QRVN.DBZ in the installation's state folder, or in
// the current folder when run from a ready folder. Throws SiteError when the layout file
// cannot be used.
std::string DatabasePath();

// Runs to the end of the run: the answer was not YES (nothing touched), the user quit
// during the import (the table holds the rows so far and no index), or the database is
// built. Every table is closed and the cursor is on row 23, column 1 when it returns.
// A failure (RunError: a missing import file, a line that cannot be parsed, a line that
// would store a control character, whose row is not inserted; StoreError;
// SiteError: a layout file that cannot be used) is thrown with the table still open as
// it was; the caller closes it.
void RunGenerator(Console& console);

}  // namespace qrvn
