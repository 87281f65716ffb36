// The record count box.

#include "app/commands.h"
#include "app/program_state.h"

namespace qrvn::app {

// A count of 42 reads " 42 records". Any failure of RecordCount is not caught here.
void ShowRecordCount() {
    std::string message = " ";
    message += std::to_string(RecordCount(MainTable));
    message += " records";
    Window().MessageBox(message, forms::ButtonsOk, "Database Record Count");
}

}  // namespace qrvn::app
