#pragma once
// The settings of an installation, from its settings file (Layout::SettingsFile():
// /etc/quorvane/quorvane.conf for the package). Lines are "key=value", with or without
// blanks around the "=" (blanks at either end of a line are dropped, so a value neither
// begins nor ends with one); empty lines and lines that begin with "#" are skipped. The
// one key:
//
//   database=<libpq connection string or URI>
//       The database server that keeps the tables (the store's server setting), as in
//       "database=host=db.example.org dbname=quorvane". Empty or absent: the embedded
//       store's file. The environment variable QRVN_DATABASE, when set, wins over it.
//
// The file is read by every user of the programs, so it is no place for a password:
// the store refuses a setting that holds one (libpq finds passwords in ~/.pgpass,
// PGPASSFILE and its service file).
//
// Failures (SiteError, site_error.h): the file checked as the layout file is (trusted:
// layout.h) gives Unreadable or Unsafe; an unknown key, a key given twice or a line
// without "=" gives Malformed. A missing file (or an installation without one) is no
// failure: it has no settings.
//
// Choices made where the interface leaves them open:
//   - Unknown keys are refused rather than skipped, so that a misspelt key does not
//     leave the programs silently on the embedded file.
//   - The file is read once per run, on first use, like the layout file.

#include <filesystem>
#include <optional>
#include <string>

namespace qrvn::site {

struct Settings {
    std::optional<std::string> database;  // as written, possibly empty
};

// The settings in file, checked against programFolder's owner.
Settings ReadSettings(const std::filesystem::path& file, const std::filesystem::path& programFolder);

// The settings of the running program's installation, read on the first call.
const Settings& ThisInstallationsSettings();

}  // namespace qrvn::site
