#include "database_setting.h"

#include <cstdlib>

#include "site/settings.h"

namespace qrvn {

std::optional<std::string> ServerSetting() {
    const char* variable = std::getenv(DatabaseVariable);
    std::optional<std::string> setting =
        variable != nullptr ? std::string(variable) : site::ThisInstallationsSettings().database;
    // Blanks alone name no server either (libpq would take them as its defaults).
    if (setting && setting->find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    return setting;
}

}  // namespace qrvn
