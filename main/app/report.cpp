// The single entry report of the record buffer.

#include "main/app/commands.h"
#include "main/app/printer.h"
#include "main/app/program_state.h"
#include "main/app/report_text.h"

namespace qrvn::app {

void SingleEntryReport() {
    if (PrintRaw(SingleEntryReportText(RecordBuffer))) return;
    Window().MessageBox("The report was not printed: no printer or print spooler took it.", forms::ButtonsOk,
                        "");
}

}  // namespace qrvn::app
