// The single entry report of the record buffer.

#include "app/commands.h"
#include "app/printer.h"
#include "app/program_state.h"
#include "app/report_text.h"

namespace qrvn::app {

void SingleEntryReport() {
    if (PrintText(SingleEntryReportText(RecordBuffer))) return;
    Window().MessageBox("The report was not printed: no printer or print spooler took it.", forms::ButtonsOk,
                        "");
}

}  // namespace qrvn::app
