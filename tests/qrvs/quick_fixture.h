#pragma once
// QRVS installed in a scratch folder with a small database beside it.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace qrvn::testing {

// Rows in no particular order. In the order of the STATE index they are:
//   AL ATHENS;
//   MI ADRIAN, ALBION, ALLEGAN, ATHENS 49011, Athens 49012 (stored in small letters),
//      BENTON HARBOR, SAINT JOSEPH, SAINT JOSEPH TOWNSHIP PKY (25 characters);
//   MN ALBERT LEA, BEMIDJI;
//   WI MADISON 53701 to 53715 (15 rows), MILWAUKEE.
std::vector<std::string> QuickSearchRows();

// The quick search's pages as they are written off a terminal, byte for byte.
inline const std::string Banner = "Quorvane Quick Search v1.0    06/15/93\n";  // the banner line
inline const std::string NoMoreMatches = "\n    No More Matches Found\n\n";      // the closing lines
// The page header, rows 1 to 7, with searchLine on row 4.
std::string Header(const std::string& searchLine);
// A listed row: 48 characters with State at column 1, City at 5, ZipCode at 34 and
// AreaCode at 45, under the column header's St, dashes, Zip Code and AC.
std::string Row(const std::string& state, const std::string& city, const std::string& zip, const std::string& areaCode);
// The 15 rows of MADISON, WI of QuickSearchRows(), in zip code order.
std::string MadisonRows();

// The command line as typed, for failure messages.
std::string Shown(const std::vector<std::string>& arguments);

// A scratch folder holding a copy of QRVS and, unless told otherwise, QRVN.DBZ built
// from QuickSearchRows().
class QuickInstall {
public:
    enum class Database { Indexed, WithoutIndexes, None };
    explicit QuickInstall(Database database = Database::Indexed);
    // With QRVN.DBZ built from rows ("ZIP|ST|CITY|AC") in place of QuickSearchRows().
    explicit QuickInstall(const std::vector<std::string>& rows);

    const std::filesystem::path& Dir() const { return dir_.Path(); }
    std::filesystem::path Program() const { return program_; }
    // Runs QRVS with arguments, from the install folder unless cwd is given.
    ProcessResult Run(const std::vector<std::string>& arguments, const std::filesystem::path& cwd = {}) const;

private:
    ScratchDir dir_;
    std::filesystem::path program_;
};

// Sets the locale (LC_ALL) of the programs started while it lives, and takes it away
// afterwards: which character set QRVS reads and writes.
class ProgramLocale {
public:
    explicit ProgramLocale(const char* name);
    ~ProgramLocale();
    ProgramLocale(const ProgramLocale&) = delete;
    ProgramLocale& operator=(const ProgramLocale&) = delete;
};

}  // namespace qrvn::testing
