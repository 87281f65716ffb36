#pragma once
// The commands of the main window. Each is a procedure without arguments that runs to
// its end on the window given to BeginRun and the table open under MainTable; the
// binding table (bindings.h) ties each to its control or menu item. Store failures are
// not caught unless a command says so: they end the program with their message.

namespace qrvn::app {

// ---- Start-up and shutdown (startup.cpp) ----
// The window's load event. Opens the database (DatabasePath, program_state.h: in the
// installation's state folder, or in the current folder from a ready folder); when it is
// missing, asks "Create Data Base File Now?" (Yes/No, "Build Database"): Yes runs the
// generator (generator.h) and tests for the file again, anything else ends the program
// without creating anything. Then makes the ZIP index current, reads and shows the first
// record, writes "BOF" into the status line when AtBeginning is set, shows the window.
void StartUp();
// "       The Quorvane v1.0" in a box with OK and no title.
void ProgramVersion();
// Ends the program at once.
void QuitConfirm();

// ---- Browsing (browse.cpp) ----
// Next: MoveNext; past the end the field boxes are cleared and the status line reads
// "EOF", otherwise the record is read and shown with an empty status line.
// Previous: the mirror image with MovePrevious and "BOF". On an empty table the move
// finds no record either way and Previous shows "BOF" in place of failing.
// Top / Bottom: MoveFirst / MoveLast, read the record if there is one, show the record
// buffer; the status line is left alone.
void Next();
void Previous();
void Top();
void Bottom();

// ---- Editing (edit.cpp, zip_code_rule.cpp) ----
// Add: "Adding", collect the field boxes, insert them as a new record, empty status.
// Update: "Updating", collect, overwrite the current record, empty status.
// A field box holding a control character makes either store nothing (CollectRecord).
// Delete: "Deleting", remove the current record, then show the record that followed it
// (empty status) or, when there is none, clear the field boxes and show "EOF".
// Update and Delete with no current record change nothing and say "No current record"
// in a box with OK and no title.
void Add();
void Update();
void Delete();
// Each change of txtZipCode: trailing blanks are removed and at most five characters
// kept. Writing the result back raises the rule once more, which then changes nothing.
void ZipCodeRule();

// ---- Searches (search.cpp) ----
// Each asks for a text in an input box (an empty answer changes nothing), makes its
// index current, seeks the first record at or after the text and reads it.
// QuickSearch: "City, State" (or ",State", or a state alone) on the STATE index; shows
// the record buffer whether or not the seek found a record.
// ZipCodeSearch: a zip code on the ZIP index; shows the record buffer in either case.
// AreaCodeSearch: an area code on the area code index; shows the record when its area
// code equals the typed one, otherwise says "<typed> not located" (OK, no title) and
// puts the table, the current index and the record buffer back as they were.
void QuickSearch();
void ZipCodeSearch();
void AreaCodeSearch();

// ---- Report, count and reindex (report.cpp, record_count.cpp, reindex.cpp) ----
// Prints the single entry report of the record buffer (report_text.h) on the default
// printer; when no printer takes it, a box with OK and no title says so.
void SingleEntryReport();
// " <count> records" in a box with OK titled "Database Record Count".
void ShowRecordCount();
// After Yes to the warning: clears the field boxes, deletes and re-creates the ZIP,
// STATE and AREACODE indexes one after the other (an index that is missing is only
// created), closes and reopens the table, clears the field boxes and says
// "Reindex completed".
void Reindex();

}  // namespace qrvn::app
