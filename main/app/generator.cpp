#include "app/generator.h"

#include "app/child_process.h"

namespace qrvn::app {

std::filesystem::path GeneratorPath() {
    std::error_code unreadable;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", unreadable);
    if (unreadable) return {};
    return self.parent_path() / "QRVNGEN";
}

void RunGenerator() {
    const std::filesystem::path generator = GeneratorPath();
    if (generator.empty()) return;
    ChildProgram child;
    child.program = generator.string();
    RunAndWait(child);
}

}  // namespace qrvn::app
