#pragma once
// Where this installation of Quorvane keeps its files: the database with its side files,
// the import files and the settings file.
//
// An installed tree (`cmake --install`, the Debian package) has a layout file,
// quorvane.layout, in the folder of the programs, written when the tree was installed:
//
//   # comment lines and empty lines are skipped
//   state=/var/lib/quorvane                  the database and its side files
//   data=/usr/share/quorvane                 the import files QRVN1.DAT to QRVN5.DAT
//   settings=/etc/quorvane/quorvane.conf     the settings file
//
// A path is absolute, or relative to the folder of the layout file (so that a tree
// installed under a prefix may be moved as a whole). The layout file is read only from
// the real folder of the running program's own file (/proc/self/exe, symbolic links
// resolved): neither the current folder, nor the environment, nor a link a user made to
// the program decides where the programs read and write.
//
// Without a layout file (the ready folder of a build, build/bin, or a program copied
// elsewhere) the files stay where the programs have always kept them: the database and
// the import files in the current folder, except that QRVS looks for the database beside
// its own program file; there is no settings file.
//
// Failures: a layout file that is there but cannot be used throws SiteError (see
// site_error.h); a missing layout file is no failure. Nothing else here throws.
//
// Choices made where the interface leaves them open:
//   - The layout file must be safe to trust: a plain file (not followed through a
//     symbolic link), owned by root or by the owner of the program folder, writable by
//     its owner alone. Anything else is refused rather than read, since the file decides
//     where root's runs write.
//   - A program whose own file the system cannot name has no program folder: it reads no
//     layout file and behaves as in a ready folder, QRVS looking in the current folder.
//   - The layout is read once per run; a layout file changed while a program runs takes
//     effect at its next start.

#include <filesystem>
#include <optional>

namespace qrvn::site {

// The file name of the layout file in the program folder.
inline constexpr const char* LayoutFileName = "quorvane.layout";

// Where a program looks for the database when there is no layout file.
enum class ReadyDatabase {
    InCurrentFolder,  // QRVN and QRVNGEN
    BesideProgram,    // QRVS
};

class Layout {
public:
    // The layout of the installation whose programs lie in programFolder (a real path,
    // or empty when unknown): read from its layout file, or the ready folder's layout
    // when there is none. Throws SiteError for a layout file that cannot be used.
    static Layout Of(const std::filesystem::path& programFolder);

    // True when a layout file gave the paths.
    bool Installed() const { return installed_; }
    // The real folder of the programs; empty when the system could not tell.
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    // The folder of the database and its side files; empty means the current folder.
    std::filesystem::path DatabaseFolder(ReadyDatabase ready) const;
    // The folder of the import files; empty means the current folder.
    const std::filesystem::path& ImportFolder() const { return importFolder_; }
    // The settings file, when this installation has one (whether or not it exists yet).
    const std::optional<std::filesystem::path>& SettingsFile() const { return settingsFile_; }

private:
    bool installed_ = false;
    std::filesystem::path programFolder_;
    std::filesystem::path stateFolder_;
    std::filesystem::path importFolder_;
    std::optional<std::filesystem::path> settingsFile_;
};

// The real folder of the running program's own file; empty when the system cannot tell.
std::filesystem::path RunningProgramFolder();

// The layout of the running program's installation, read on the first call.
const Layout& ThisInstallation();

}  // namespace qrvn::site
