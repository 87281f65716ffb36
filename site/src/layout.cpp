#include "site/layout.h"

#include <system_error>

#include "layout_file.h"

namespace qrvn::site {

namespace {

// A path of the layout file: absolute as it stands, relative from the program folder.
// The folder is a real path (no symbolic links), so ".." can be taken off by the text.
std::filesystem::path FromFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
    return (folder / path).lexically_normal();
}

}  // namespace

Layout Layout::Of(const std::filesystem::path& programFolder) {
    Layout layout;
    layout.programFolder_ = programFolder;
    if (programFolder.empty()) return layout;
    const std::optional<LayoutPaths> paths = ReadLayoutFile(programFolder);
    if (!paths) return layout;
    layout.installed_ = true;
    layout.stateFolder_ = FromFolder(programFolder, paths->state);
    layout.importFolder_ = FromFolder(programFolder, paths->data);
    layout.settingsFile_ = FromFolder(programFolder, paths->settings);
    return layout;
}

std::filesystem::path Layout::DatabaseFolder(ReadyDatabase ready) const {
    if (installed_) return stateFolder_;
    return ready == ReadyDatabase::BesideProgram ? programFolder_ : std::filesystem::path();
}

std::filesystem::path RunningProgramFolder() {
    std::error_code unknown;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unknown);
    if (unknown || !program.is_absolute()) return {};
    return program.parent_path();
}

const Layout& ThisInstallation() {
    static const Layout installation = Layout::Of(RunningProgramFolder());
    return installation;
}

}  // namespace qrvn::site
