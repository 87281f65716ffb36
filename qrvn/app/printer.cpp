/*
 * Prints text by running lp as a silent child fed through its standard input, and gives up when
 * the wait for it does not end as Done.
 */
#include "app/printer.h"

#include "app/child_process.h"
#include "app/program_state.h"

namespace qrvn::app {

bool PrintText(const std::string& text) {
    ChildProcess lp({.program = "lp", .arguments = {"-s", "-o", "document-format=text/plain"}, .input = text, .silent = true});
    if (!lp.Started()) return false;
    const forms::AwaitEnd end = Window().Await([&lp] { return lp.Ended(); },
                                               "Waiting for the print spooler to take the report . . .", SpoolerLimit);
    if (end != forms::AwaitEnd::Done) {
        lp.Stop();
        return false;
    }
    // An ended child with no recorded status does not compare equal to 0, so it counts as a failed
    // print.
    return lp.ExitStatus() == 0;
}

}  // namespace qrvn::app
