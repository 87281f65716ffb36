/*
 * Moves the record buffer between the four field boxes and memory, and empties the boxes.
 * ShowRecord writes zip code first, and each write can trigger that box's change handler.
 * CollectRecord checks every box for a control character before it sets any field. ClearForm
 * empties the boxes without touching the buffer.
 */
#include "app/record_buffer.h"

#include "app/program_state.h"
#include "term/text_edge.h"

namespace qrvn::app {

void ShowRecord() {
    forms::Form& window = Window();
    window.SetText(control::txtZipCode, RecordBuffer.Get(ZipField::ZipCode));
    window.SetText(control::txtCity, RecordBuffer.Get(ZipField::City));
    window.SetText(control::txtState, RecordBuffer.Get(ZipField::State));
    window.SetText(control::txtAreaCode, RecordBuffer.Get(ZipField::AreaCode));
}

bool CollectRecord() {
    forms::Form& window = Window();
    const struct {
        const char* box;
        const char* name;
    } boxes[] = {{control::txtState, "State"}, {control::txtCity, "City"}, {control::txtZipCode, "Zip Code"},
                 {control::txtAreaCode, "Area Code"}};
    // The boxes are checked in the order State, City, Zip Code, Area Code, and the message names
    // the first that fails. Because every check finishes before the first Set, a refusal never
    // leaves the buffer half-written.
    for (const auto& [box, name] : boxes) {
        if (term::HasControlCharacter(window.GetText(box))) {
            window.MessageBox(std::string("The ") + name + " box holds a control character; nothing was stored.",
                              forms::ButtonsOk, "");
            return false;
        }
    }
    // The boxes are read a second time here. Nothing between the check and these reads runs an
    // event, so the same text is stored.
    RecordBuffer.Set(ZipField::State, window.GetText(control::txtState));
    RecordBuffer.Set(ZipField::City, window.GetText(control::txtCity));
    RecordBuffer.Set(ZipField::ZipCode, window.GetText(control::txtZipCode));
    RecordBuffer.Set(ZipField::AreaCode, window.GetText(control::txtAreaCode));
    return true;
}

void ClearForm() {
    forms::Form& window = Window();
    for (const char* box : {control::txtCity, control::txtState, control::txtZipCode, control::txtAreaCode}) {
        window.SetText(box, "");
    }
    window.ShowWindow();
}

}  // namespace qrvn::app
