/*
 * Finds QRVNGEN in the program folder and runs it as a child. The window's Await, with no message
 * and no limit, keeps the window alive until the child ends. An empty path or a failed start
 * returns without a word.
 */
#include "app/generator.h"

#include "app/child_process.h"
#include "app/program_state.h"
#include "site/layout.h"

namespace qrvn::app {

std::filesystem::path GeneratorPath() {
    const std::filesystem::path programs = site::ThisInstallation().ProgramFolder();
    if (programs.empty()) return {};
    return programs / "QRVNGEN";
}

void RunGenerator() {
    const std::filesystem::path generator = GeneratorPath();
    if (generator.empty()) return;
    ChildProgram program;
    program.program = generator.string();
    ChildProcess child(program);
    if (!child.Started()) return;
    Window().Await([&child] { return child.Ended(); }, "", forms::WithoutLimit);
}

}  // namespace qrvn::app
