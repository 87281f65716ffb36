/*
 * True only when lp started and exited with status 0.
 */
#include "app/printer.h"

#include "app/child_process.h"

namespace qrvn::app {

bool PrintRaw(const std::string& bytes) {
    const std::optional<int> status =
        RunAndWait({.program = "lp", .arguments = {"-s", "-o", "raw"}, .input = bytes, .silent = true});
    return status == 0;
}

}  // namespace qrvn::app
