// Reindex: rebuilding the table's three indexes, then reopening the table.

#include <array>

#include "app/commands.h"
#include "app/program_state.h"
#include "app/record_buffer.h"
#include "app/refusal.h"

namespace qrvn::app {

namespace {

// Shown in txtCity while the index of the same place in ReindexIndexes() is rebuilt.
const std::array<std::string, 3> ProgressTexts = {
    "Reindexing Zip Codes",
    "Reindexing States",
    "Reindexing Area Codes",
};

}  // namespace

void Reindex() {
    const std::string warning =
        "Reindexing will likely take at least 10 minutes," + LineBreak + "if not longer.  Proceed?";
    if (Window().MessageBox(warning, forms::ButtonsYesNo, "") != forms::AnswerYes) return;
    // A user who may only read is refused at the first index, before anything changed.
    const bool rebuilt = WriteOrRefuse([] {
        ClearForm();
        const std::vector<IndexDefinition>& indexes = ReindexIndexes();
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            Window().SetText(control::txtCity, ProgressTexts.at(i));
            // Deleted and built again as one change, so that no moment (a kill, another
            // program's look) finds the index missing; one already missing is built.
            ReplaceIndex(MainTable, indexes[i].name, false, indexes[i].columns);
        }
    });
    if (!rebuilt) return;
    Window().SetText(control::txtCity, "Flushing Buffers");
    CloseTable(MainTable);
    OpenTable(DatabasePath(), ZipTableName, MainTable, ZipTableDescriptor());
    ClearForm();
    Window().MessageBox("Reindex completed", forms::ButtonsOk, "");
}

}  // namespace qrvn::app
