/*
 * Builds the install folder and the expected output that the QRVS tests compare against.
 * QuickSearchRows gives "ZIP|ST|CITY|AC" rows that QuickInstall writes into QRVN.DBZ beside a copy
 * of the program. Header, Row and MadisonRows put together, byte for byte, the plain listing a
 * search for Madison should print. ProgramLocale sets LC_ALL in this process's environment while
 * it lives.
 */
#include "tests/qrvs/quick_fixture.h"

#include <cstdlib>

#include "tests/support/fixture.h"

namespace qrvn::testing {

std::vector<std::string> QuickSearchRows() {
    std::vector<std::string> rows = {
        "49085|MI|SAINT JOSEPH|269",  "56601|MN|BEMIDJI|218",   "49012|MI|Athens|269",
        "49221|MI|ADRIAN|517",        "35611|AL|ATHENS|256",    "53201|WI|MILWAUKEE|414",
        "49011|MI|ATHENS|269",        "49010|MI|ALLEGAN|269",   "56007|MN|ALBERT LEA|507",
        "49022|MI|BENTON HARBOR|269", "49224|MI|ALBION|517",    "49086|MI|SAINT JOSEPH TOWNSHIP PKY|269",
    };
    // The Madison rows go in from 53715 down to 53701, the reverse of the order MadisonRows lists
    // them.
    for (int zip = 53715; zip >= 53701; --zip) rows.push_back(std::to_string(zip) + "|WI|MADISON|608");
    return rows;
}

std::string Header(const std::string& searchLine) {
    return Banner + "\n\n" + searchLine + "\n\nSt  --------- City ------------  Zip Code   AC\n\n";
}

std::string Row(const std::string& state, const std::string& city, const std::string& zip, const std::string& areaCode) {
    // The line starts as 48 blanks, and each field overwrites its own stretch from a fixed offset,
    // which leaves blanks between fields. Row("WI", "MADISON", "53701", "608") puts WI at 0-1,
    // MADISON at 4-10, 53701 at 33-37 and 608 at 44-46, with one blank left at 47.
    std::string line(48, ' ');
    line.replace(0, state.size(), state);
    line.replace(4, city.size(), city);
    line.replace(33, zip.size(), zip);
    line.replace(44, areaCode.size(), areaCode);
    return line + "\n";
}

std::string MadisonRows() {
    std::string rows;
    for (int zip = 53701; zip <= 53715; ++zip) rows += Row("WI", "MADISON", std::to_string(zip), "608");
    return rows;
}

// Arguments are joined with single blanks and are not quoted: {} gives "QRVS" and {"a b"} gives
// "QRVS a b".
std::string Shown(const std::vector<std::string>& arguments) {
    std::string line = "QRVS";
    for (const std::string& argument : arguments) line += " " + argument;
    return line;
}

// dir_ is declared before program_, so the scratch folder exists before program_'s initializer
// copies the program into it. Database::None writes no QRVN.DBZ, and the last argument is true
// only for Indexed.
QuickInstall::QuickInstall(Database database) : program_(CopyProgram("QRVS", dir_.Path())) {
    if (database != Database::None) {
        MakeZipDatabase(dir_ / "QRVN.DBZ", QuickSearchRows(), database == Database::Indexed);
    }
}

QuickInstall::QuickInstall(const std::vector<std::string>& rows) : program_(CopyProgram("QRVS", dir_.Path())) {
    MakeZipDatabase(dir_ / "QRVN.DBZ", rows);
}

ProcessResult QuickInstall::Run(const std::vector<std::string>& arguments, const std::filesystem::path& cwd) const {
    // An empty cwd, the default, means the install folder.
    return RunProcess(program_, arguments, cwd.empty() ? Dir() : cwd);
}

// The third argument 1 overwrites any LC_ALL already set. The destructor removes LC_ALL rather
// than putting back an earlier value.
ProgramLocale::ProgramLocale(const char* name) { setenv("LC_ALL", name, 1); }

ProgramLocale::~ProgramLocale() { unsetenv("LC_ALL"); }

}  // namespace qrvn::testing
