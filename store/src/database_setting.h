#pragma once
// The setting that puts a program's tables on a database server: a libpq connection
// string or URI ("host=db.example.org dbname=quorvane", "postgresql://db/quorvane"). It
// is the environment variable QRVN_DATABASE when that is set, and otherwise the
// "database" line of the installation's settings file (site/settings.h). Empty (or blanks
// alone), or given nowhere, there is none: the embedded store's files serve. So one user
// can keep a file of their own (QRVN_DATABASE set but empty) where the installation
// names a server.
//
// The variable is read at each use; the settings file once per run. A settings file that
// cannot be used throws SiteError (site/site_error.h).

#include <optional>
#include <string>

namespace qrvn {

inline constexpr const char* DatabaseVariable = "QRVN_DATABASE";

// The server setting, if there is one.
std::optional<std::string> ServerSetting();

}  // namespace qrvn
