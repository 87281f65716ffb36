#include "database_setting.h"

#include <cstdlib>

#include "site/settings.h"

namespace qrvn {

std::optional<std::string> ServerSetting() {
    const char* variable = std::getenv(DatabaseVariable);
    std::optional<std::string> setting =
        variable != nullptr ? std::string(variable) : site::ThisInstallationsSettings().database;
    if (setting && setting->empty()) return std::nullopt;
    return setting;
}

}  // namespace qrvn
