#pragma once
// The generator's run: asks for YES, then builds the database anew from QRVN1.DAT to
// QRVN5.DAT: creates the zip code table, inserts one row per line of the import files
// (while it has no index), and builds the indexes ZIP, STATE and AreaCode; the rows are
// kept as the last import too (last_import.h). Installed, the database is in the
// installation's state folder and the import files in its data folder; run from a ready
// folder, both are in the current folder (site/layout.h).
// A key pressed during the import asks "Quit?"; an answer with a Y in it ends the run
// there.
//
// Never destroy before success: the new database is built aside (OpenTableAside,
// store.h) and put in place of the old one in one step (PutAsideInPlace) only when it
// is complete. A quit, a failure (a missing or unreadable import file, a bad line, a
// full disk) or a kill at any moment leaves the database as it was, answering every
// program as before, or no database where there was none; the screens and messages stay
// those of a run that deletes the database first. While a program has the database open,
// the run is refused right after YES ("Database in use by another program") and again,
// should a program open it during the build, at the end, with the database unchanged.

#include "qrvngen/console.h"

#include <string>

namespace qrvn {

// The database the generator builds: QRVN.DBZ in the installation's state folder, or in
// the current folder when run from a ready folder. Throws SiteError when the layout file
// cannot be used.
std::string DatabasePath();

// Runs to the end of the run: the answer was not YES (nothing touched), the user quit
// during the import (the database stays as it was), or the database is built. Every
// table is closed and the cursor is on row 23, column 1 when it returns.
// A failure (RunError: a missing import file, a line that cannot be parsed, a line that
// would store a control character, whose row is not inserted; StoreError;
// SiteError: a layout file that cannot be used) is thrown once what was built aside is
// removed (DiscardAside, store.h): the database is as it was.
void RunGenerator(Console& console);

}  // namespace qrvn
