/*
 * Copies the four zip code fields between the shared record buffer and the window's text boxes:
 * ShowRecord puts the buffer on screen and CollectRecord reads the boxes back.
 */
#include "app/record_buffer.h"

#include "app/program_state.h"

namespace qrvn::app {

void ShowRecord() {
    forms::Form& window = Window();
    window.SetText(control::txtZipCode, RecordBuffer.Get(ZipField::ZipCode));
    window.SetText(control::txtCity, RecordBuffer.Get(ZipField::City));
    window.SetText(control::txtState, RecordBuffer.Get(ZipField::State));
    window.SetText(control::txtAreaCode, RecordBuffer.Get(ZipField::AreaCode));
}

// Reads every box into the buffer, overwriting all four fields, including those the user left
// alone.
void CollectRecord() {
    const forms::Form& window = Window();
    RecordBuffer.Set(ZipField::State, window.GetText(control::txtState));
    RecordBuffer.Set(ZipField::City, window.GetText(control::txtCity));
    RecordBuffer.Set(ZipField::ZipCode, window.GetText(control::txtZipCode));
    RecordBuffer.Set(ZipField::AreaCode, window.GetText(control::txtAreaCode));
}

// Empties only the boxes; the record buffer keeps the record it held, so a later ShowRecord brings
// that record back.
void ClearForm() {
    forms::Form& window = Window();
    for (const char* box : {control::txtCity, control::txtState, control::txtZipCode, control::txtAreaCode}) {
        window.SetText(box, "");
    }
    // Shows the window after the boxes are cleared, so it never shows the old texts.
    window.ShowWindow();
}

}  // namespace qrvn::app
