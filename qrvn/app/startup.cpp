// Start-up, the version box and Quit ▸ Confirm.

#include "app/commands.h"
#include "app/generator.h"
#include "app/program_state.h"
#include "app/record_buffer.h"
#include "app/status_line.h"

namespace qrvn::app {

namespace {

// Opens the table under MainTable, offering to build a missing database file first.
// False when the user declined: nothing has been opened or created.
bool OpenOrBuildDatabase() {
    const std::string database = DatabasePath();
    while (!DatabaseExists(database)) {
        if (Window().MessageBox("Create Data Base File Now?", forms::ButtonsYesNo, "Build Database") !=
            forms::AnswerYes) {
            return false;
        }
        Window().LendTerminal(RunGenerator);
    }
    OpenTable(database, ZipTableName, MainTable, ZipTableDescriptor());
    return true;
}

}  // namespace

void StartUp() {
    if (!OpenOrBuildDatabase()) {
        Window().EndProgram();
        return;
    }
    SetIndex(MainTable, "ZIP");
    MoveFirst(MainTable);
    if (!AtEnd(MainTable)) ReadRecord(MainTable, RecordBuffer.Bytes());
    ShowRecord();
    if (AtBeginning(MainTable)) SetStatus(status::BeginningOfFile);
    Window().ShowWindow();
}

void ProgramVersion() { Window().MessageBox("       The Quorvane v1.0", forms::ButtonsOk, ""); }

void QuitConfirm() { Window().EndProgram(); }

}  // namespace qrvn::app
