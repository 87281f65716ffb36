/*
 * Names the five shipped import files and copies them, with the generator, into a test folder
 * through CopyProgram.
 */
#include "tests/faults/shipped_files.h"

#include "tests/support/support.h"

namespace qrvn::testing {

std::vector<std::string> ImportFileNames() {
    std::vector<std::string> names;
    for (int number = 1; number <= 5; ++number) names.push_back("QRVN" + std::to_string(number) + ".DAT");
    return names;
}

void CopyGenerator(const std::filesystem::path& dir) {
    CopyProgram("QRVNGEN", dir);
    for (const std::string& name : ImportFileNames()) CopyProgram(name, dir);
}

}  // namespace qrvn::testing
