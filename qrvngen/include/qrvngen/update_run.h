#pragma once
// qrvngen --update: brings what changed in the import files since the last import into
// the zip code table, keeping every row users corrected or added (row_matching.h tells
// how rows are matched and which shipped changes are applied).
//
// The run reads and checks all five import files first (a failure there, as in a
// build, changes nothing). Then, in one batch of writes (WriteBatch, store.h) beside any
// window that is open, it reads the table and the last import, applies the shipped
// changes that no user's change stands against, and makes the import files' rows the
// last import; the batch is committed whole or not at all (a failure, a full disk, a
// kill, a lost server leave the table as it was). A window's edit of a row that the
// update changes either comes first (and the update lists the conflict) or waits for
// the batch and then stands (listed by --changes): nothing is lost.
//
// Output, on standard output, after the batch is committed: one line per conflict, in
// zip code order, then the summary line:
//   Not applied: change of OLD to NEW: the row was changed or deleted by users since the last import
//   Not applied: removal of OLD: users changed rows of zip code ZIP since the last import
//   Not applied: rows of zip code ZIP (table ROW, shipped ROW): no last import tells a correction from older data
//   Update: A added, C changed, R removed, N not applied
// where each row is "ZIP|ST|CITY|AC" (table_rows.h, ShownRow) and, in the third form, the
// table's first row that differs from the shipped rows and the first shipped row that
// the table lacks ("none" where there is none). Exit status 0 when the update is
// committed, conflicts or not; 1 on a failure (said on standard error, nothing changed).
//
// Failures: "Bad file mode" for a user who may not rebuild the database
// (MayReplaceDatabase, store.h: in a store file, one who may not make files in its
// folder, as a member of the installation's group), before anything is read; RunError
// from the import files, and "File not found" for a database that is
// not there (nothing is made: build it first); StoreError: the database missing its ZIP
// index ("Index not found"), another program holding the database's write lock for 30
// seconds ("Bad file mode"), and every failure of the store.

namespace qrvn {

// Runs the update of the database the generator builds (build_run.h, DatabasePath).
void RunUpdate();

}  // namespace qrvn
