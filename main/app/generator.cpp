/*
 * Starts QRVNGEN from the installation's program folder, sharing this program's terminal, and
 * waits for it.
 */
#include "app/generator.h"

#include "app/child_process.h"
#include "site/layout.h"

namespace qrvn::app {

std::filesystem::path GeneratorPath() {
    const std::filesystem::path programs = site::ThisInstallation().ProgramFolder();
    // No program folder gives an empty path, and RunGenerator then starts nothing.
    if (programs.empty()) return {};
    return programs / "QRVNGEN";
}

void RunGenerator() {
    const std::filesystem::path generator = GeneratorPath();
    if (generator.empty()) return;
    ChildProgram child;
    child.program = generator.string();
    RunAndWait(child);
}

}  // namespace qrvn::app
