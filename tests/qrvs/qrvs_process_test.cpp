// QRVS run as a process with its output on a pipe: the whole output compared exactly.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/qrvs/quick_fixture.h"
#include "tests/support/fixture.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using Database = QuickInstall::Database;

const std::string Usage = Banner +
                          "\n"
                          "Usage:  QRVS  city name, state\n"
                          "\n"
                          "Examples:  QRVS Saint Joseph, MI\n"
                          "           QRVS Athens, MI\n"
                          "\n\n\n";

std::string MissingDatabase(const fs::path& dir) {
    std::string message = "\n";
    message += (fs::canonical(dir) / "QRVN.DBZ").string();
    return message + " can not be located.\n\n";
}

TEST(QrvsProcess, RowsLineUpUnderTheColumnHeader) {
    const QuickInstall install;
    const ProcessResult result = install.Run({"Saint", "Joseph,", "MI"});
    EXPECT_EQ(result.out, Banner + "\n\nSAINT JOSEPH, MI\n\n"
                                   "St  --------- City ------------  Zip Code   AC\n"
                                   "\n"
                                   "MI  SAINT JOSEPH                 49085      269 \n"
                                   "MI  SAINT JOSEPH TOWNSHIP PKY    49086      269 \n"
                                   "\n"
                                   "    No More Matches Found\n"
                                   "\n");
}

TEST(QrvsProcess, ListsMatchingRowsExactly) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    const std::string athensOfMichigan = Row("MI", "ATHENS", "49011", "269") + Row("MI", "Athens", "49012", "269");
    const std::string restOfTable = Row("MN", "ALBERT LEA", "56007", "507") + Row("MN", "BEMIDJI", "56601", "218") +
                                    MadisonRows() + Row("WI", "MILWAUKEE", "53201", "414");
    const Case cases[] = {
        // Small letters in the request; a city stored in small letters matches as well.
        {{"athens,", "mi"}, Header("ATHENS, MI") + athensOfMichigan + NoMoreMatches},
        // The seek cuts the state to two characters; the search line shows it whole.
        {{"Athens,", "MIX"}, Header("ATHENS, MIX") + athensOfMichigan + NoMoreMatches},
        {{"A,", "MI"},
         Header("A, MI") + Row("MI", "ADRIAN", "49221", "517") + Row("MI", "ALBION", "49224", "517") +
             Row("MI", "ALLEGAN", "49010", "269") + athensOfMichigan + NoMoreMatches},
        // Longer than the 25-character City: the seek finds the row, the match never does.
        {{"Saint Joseph Township Pkyx, MI"}, Header("SAINT JOSEPH TOWNSHIP PKYX, MI") + NoMoreMatches},
        // An empty city matches every row: from the first of MI through every later state
        // to the end of the table, more than a page, under one header and with no prompt.
        {{",", "MI"},
         Header(", MI") + Row("MI", "ADRIAN", "49221", "517") + Row("MI", "ALBION", "49224", "517") +
             Row("MI", "ALLEGAN", "49010", "269") + athensOfMichigan + Row("MI", "BENTON HARBOR", "49022", "269") +
             Row("MI", "SAINT JOSEPH", "49085", "269") + Row("MI", "SAINT JOSEPH TOWNSHIP PKY", "49086", "269") +
             restOfTable},
        // Exactly one page of matches.
        {{"Madison,", "WI"}, Header("MADISON, WI") + MadisonRows() + NoMoreMatches},
        // Every row matches up to the end of the table: no closing lines.
        {{"Milwaukee,WI"}, Header("MILWAUKEE, WI") + Row("WI", "MILWAUKEE", "53201", "414")},
        // A state no row has positions on the first row of the next state.
        {{"Albert,", "MJ"}, Header("ALBERT, MJ") + Row("MN", "ALBERT LEA", "56007", "507") + NoMoreMatches},
        {{"Athens,", "MJ"}, Header("ATHENS, MJ") + NoMoreMatches},
        // Nothing at or after the seek position: the header alone.
        {{"Athens,", "ZZ"}, Header("ATHENS, ZZ")},
    };
    const QuickInstall install;
    for (const Case& c : cases) {
        const ProcessResult result = install.Run(c.arguments);
        EXPECT_EQ(result.out, c.expected) << Shown(c.arguments);
        EXPECT_EQ(result.err, "") << Shown(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << Shown(c.arguments);
    }
}

TEST(QrvsProcess, UsageOrMissingDatabaseInTheirOrder) {
    struct Case {
        std::vector<std::string> arguments;
        Database database;
        bool expectUsage;  // else the missing database message
    };
    const Case cases[] = {
        {{"?"}, Database::None, true},
        {{"ATHENS?,", "MI"}, Database::None, true},
        {{"?"}, Database::Indexed, true},
        // A "?" anywhere, before anything else: before the options are read, too.
        {{"-?"}, Database::None, true},
        {{"--zip", "4?"}, Database::Indexed, true},
        {{"--format=xml", "Athens?,", "MI"}, Database::None, true},
        {{"--no-such-option", "?"}, Database::Indexed, true},
        {{"--help?"}, Database::Indexed, true},
        {{"\xFF?"}, Database::Indexed, true},
        {{}, Database::Indexed, true},
        {{"ATHENS", "MI"}, Database::Indexed, true},
        {{}, Database::None, false},
        {{"ATHENS", "MI"}, Database::None, false},
        {{"Athens,", "MI"}, Database::None, false},
    };
    for (const Case& c : cases) {
        const QuickInstall install(c.database);
        const ProcessResult result = install.Run(c.arguments);
        const std::string shown = Shown(c.arguments);
        EXPECT_EQ(result.out, c.expectUsage ? Usage : MissingDatabase(install.Dir())) << shown;
        EXPECT_EQ(result.err, "") << shown;
        EXPECT_EQ(result.exitCode, 0) << shown;
    }
}

TEST(QrvsProcess, ADirectoryIsNoDatabase) {
    const QuickInstall install(Database::None);
    fs::create_directory(install.Dir() / "QRVN.DBZ");
    const ProcessResult result = install.Run({"Athens,", "MI"});
    EXPECT_EQ(result.out, MissingDatabase(install.Dir()));
    EXPECT_EQ(result.exitCode, 0);
}

TEST(QrvsProcess, FindsTheDatabaseBesideItselfFromAnotherFolder) {
    const QuickInstall install;
    const ScratchDir elsewhere;
    MakeZipDatabase(elsewhere / "QRVN.DBZ", {"49011|MI|ATHENS|999"});
    const ProcessResult result = install.Run({"Athens,", "MI"}, elsewhere.Path());
    EXPECT_EQ(result.out, Header("ATHENS, MI") + Row("MI", "ATHENS", "49011", "269") +
                              Row("MI", "Athens", "49012", "269") + NoMoreMatches);

    const QuickInstall withoutDatabase(Database::None);
    EXPECT_EQ(withoutDatabase.Run({"Athens,", "MI"}, elsewhere.Path()).out, MissingDatabase(withoutDatabase.Dir()));
}

// The store's message, after the program's name and the database's path.
std::string StoreFailure(const fs::path& dir, const std::string& message) {
    return "qrvs: " + (fs::canonical(dir) / "QRVN.DBZ").string() + ": " + message + "\n";
}

TEST(QrvsProcess, DamagedDatabaseEndsWithTheStoreMessage) {
    for (const std::string content : {"", "this is no database at all\n"}) {
        const QuickInstall install(Database::None);
        std::ofstream(install.Dir() / "QRVN.DBZ", std::ios::binary) << content;
        const ProcessResult result = install.Run({"Athens,", "MI"});
        EXPECT_EQ(result.err, StoreFailure(install.Dir(), "Database needs repair")) << "file of " << content.size() << " bytes";
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.exitCode, 1);
    }
}

// A search writes nothing, not even a file of an earlier format brought forward: it
// says what mends the file and leaves every byte as it was.
TEST(QrvsProcess, DatabaseOfAnEarlierFormatIsRefusedWithTheCommandThatMendsIt) {
    const QuickInstall install(Database::None);
    fs::copy_file(EarlierFormatDatabase(3), install.Dir() / "QRVN.DBZ");
    std::ifstream in(install.Dir() / "QRVN.DBZ", std::ios::binary);
    const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ProcessResult result = install.Run({"New York,", "NY"});
    EXPECT_EQ(result.err, StoreFailure(install.Dir(), "Database needs repair: the file is of an earlier Quorvane's "
                                                      "format (3); a user who may write it brings it to this "
                                                      "version's, keeping every row, with: qrvngen --update"));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exitCode, 1);
    std::ifstream after(install.Dir() / "QRVN.DBZ", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()), before);
}

TEST(QrvsProcess, MissingIndexEndsWithTheStoreMessage) {
    const QuickInstall install(Database::WithoutIndexes);
    const ProcessResult result = install.Run({"Athens,", "MI"});
    EXPECT_EQ(result.err, StoreFailure(install.Dir(), "Index not found"));
    EXPECT_EQ(result.out, Banner + "\n\nATHENS, MI\n\n");
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
}  // namespace qrvn::testing
