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

// A scratch folder holding a copy of QRVS and, unless told otherwise, QRVN.DBZ built
// from QuickSearchRows().
class QuickInstall {
public:
    enum class Database { Indexed, WithoutIndexes, None };
    explicit QuickInstall(Database database = Database::Indexed);

    const std::filesystem::path& Dir() const { return dir_.Path(); }
    std::filesystem::path Program() const { return program_; }
    // Runs QRVS with arguments, from the install folder unless cwd is given.
    ProcessResult Run(const std::vector<std::string>& arguments, const std::filesystem::path& cwd = {}) const;

private:
    ScratchDir dir_;
    std::filesystem::path program_;
};

}  // namespace qrvn::testing
