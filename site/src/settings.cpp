/*
 * Reads an installation's settings file into Settings, and keeps the running installation's
 * settings for the rest of the run. A missing file gives empty settings; otherwise every line must
 * carry the key database, given once, with the blanks around key and value dropped.
 */
#include "site/settings.h"

#include "site/layout.h"
#include "site/site_error.h"
#include "trusted_file.h"

namespace qrvn::site {

namespace {

// A settings file is a few short lines; anything much larger is not one.
constexpr std::size_t LargestSettingsFile = 64 * 1024;

}  // namespace

Settings ReadSettings(const std::filesystem::path& file, const std::filesystem::path& programFolder) {
    const std::optional<std::string> text = ReadTrustedFile(file, programFolder, LargestSettingsFile, "a settings file");
    Settings settings;
    if (!text) return settings;
    const std::string name = file.string();
    for (const KeyValueLine& line : KeyValueLines(*text, name, Blanks::Dropped)) {
        if (line.key != "database") {
            throw SiteError(SiteCode::Malformed, name, line.where + "unknown key \"" + std::string(line.key) + "\"");
        }
        // A second database line is refused even when the first had an empty value, since an empty
        // string still fills the optional.
        if (settings.database) throw SiteError(SiteCode::Malformed, name, line.where + "given twice");
        settings.database = std::string(line.value);
    }
    return settings;
}

const Settings& ThisInstallationsSettings() {
    // A function-local static: the lambda runs on the first call; if it throws, the next call
    // tries again.
    static const Settings settings = [] {
        const Layout& installation = ThisInstallation();
        if (!installation.SettingsFile()) return Settings{};
        return ReadSettings(*installation.SettingsFile(), installation.ProgramFolder());
    }();
    return settings;
}

}  // namespace qrvn::site
