/*
 * Finds the running program's path through the Linux /proc/self/exe link and builds the database
 * path in its directory.
 */
#include "quick/database_path.h"

#include <filesystem>
#include <system_error>

#include "store/zip_table.h"

namespace qrvn::quick {

std::string ProgramPath() {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : program.string();
}

std::string DatabasePathBeside(const std::string& programPath) {
    const std::size_t lastSlash = programPath.rfind('/');
    // The directory keeps its final slash: "/opt/q/qrvs" gives "/opt/q/" followed by
    // DatabaseFileName.
    const std::string directory = (lastSlash == std::string::npos) ? std::string() : programPath.substr(0, lastSlash + 1);
    return directory + DatabaseFileName;
}

}  // namespace qrvn::quick
