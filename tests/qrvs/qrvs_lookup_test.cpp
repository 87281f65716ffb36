// QRVS with options, run as a process: the lookups by zip code, area code and state,
// the formats, and the exit statuses a script reads.

#include <gtest/gtest.h>

#include <csignal>

#include "tests/qrvs/quick_fixture.h"
#include "tests/support/fixture.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using Database = QuickInstall::Database;

struct Case {
    std::vector<std::string> arguments;
    std::string out;
    int exitCode;
};

void PrintTo(const Case& tested, std::ostream* out) { *out << Shown(tested.arguments); }

void ExpectRuns(const QuickInstall& install, const Case& tested) {
    const ProcessResult result = install.Run(tested.arguments);
    EXPECT_EQ(result.out, tested.out) << Shown(tested.arguments);
    EXPECT_EQ(result.err, "") << Shown(tested.arguments);
    EXPECT_EQ(result.exitCode, tested.exitCode) << Shown(tested.arguments);
}

const std::string CsvHeader = "zip,state,city,area_code\r\n";
const std::string TsvHeader = "zip\tstate\tcity\tarea_code\n";

class QrvsLookup : public ::testing::TestWithParam<Case> {};

TEST_P(QrvsLookup, ListsTheRowsAskedFor) { ExpectRuns(QuickInstall(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    ByZipCode, QrvsLookup,
    ::testing::Values(
        Case{{"--zip", "49085"}, Header("Zip Code 49085") + Row("MI", "SAINT JOSEPH", "49085", "269") + NoMoreMatches, 0},
        Case{{"--zip=49085", "--format=csv"}, CsvHeader + "49085,MI,SAINT JOSEPH,269\r\n", 0},
        // A beginning of zip codes, in zip code order.
        Case{{"--zip", "4908", "--format", "tsv"},
             TsvHeader + "49085\tMI\tSAINT JOSEPH\t269\n49086\tMI\tSAINT JOSEPH TOWNSHIP PKY\t269\n", 0},
        // A city, a state and an area code given as well only pick among the zip codes.
        Case{{"--zip", "490", "athens", "--format=csv"}, CsvHeader + "49011,MI,ATHENS,269\r\n49012,MI,Athens,269\r\n", 0},
        Case{{"--zip", "490", "--area-code", "517", "--format=csv"}, CsvHeader, 1},
        Case{{"--zip", "5", "--state", "mn", "--format=csv"},
             CsvHeader + "56007,MN,ALBERT LEA,507\r\n56601,MN,BEMIDJI,218\r\n", 0},
        // The last zip code of the table: no closing line, as at the end of any listing.
        Case{{"--zip", "56601"}, Header("Zip Code 56601") + Row("MN", "BEMIDJI", "56601", "218"), 0},
        Case{{"--zip", "99999", "--format=json"}, "[]\n", 1},
        // Without the header row: the rows alone, or nothing.
        Case{{"--zip=49085", "--format=csv", "--no-header"}, "49085,MI,SAINT JOSEPH,269\r\n", 0},
        Case{{"--no-header", "--zip", "4908", "--format=tsv"},
             "49085\tMI\tSAINT JOSEPH\t269\n49086\tMI\tSAINT JOSEPH TOWNSHIP PKY\t269\n", 0},
        Case{{"--zip", "99999", "--format=csv", "--no-header"}, "", 1}));

INSTANTIATE_TEST_SUITE_P(
    ByAreaCode, QrvsLookup,
    ::testing::Values(
        Case{{"--area-code", "517", "--format=json"},
             "[\n"
             "  {\"zip\": \"49221\", \"state\": \"MI\", \"city\": \"ADRIAN\", \"area_code\": \"517\"},\n"
             "  {\"zip\": \"49224\", \"state\": \"MI\", \"city\": \"ALBION\", \"area_code\": \"517\"}\n"
             "]\n",
             0},
        Case{{"--area-code=256"}, Header("Area Code 256") + Row("AL", "ATHENS", "35611", "256") + NoMoreMatches, 0},
        // A city narrows the area code's rows; the index is in city order within it.
        Case{{"--area-code", "269", "--exact", "Saint Joseph", "--format=csv"}, CsvHeader + "49085,MI,SAINT JOSEPH,269\r\n", 0},
        Case{{"--area-code", "269", "SAINT", "--format=csv"},
             CsvHeader + "49085,MI,SAINT JOSEPH,269\r\n49086,MI,SAINT JOSEPH TOWNSHIP PKY,269\r\n", 0},
        Case{{"--area-code", "256", "Athens,", "MI", "--format=csv"}, CsvHeader, 1},
        Case{{"--area-code", "999", "--format=csv"}, CsvHeader, 1}));

INSTANTIATE_TEST_SUITE_P(
    ByState, QrvsLookup,
    ::testing::Values(
        // The rows of the state, stopping at the next one.
        Case{{"--state", "MN", "--format=csv"}, CsvHeader + "56007,MN,ALBERT LEA,507\r\n56601,MN,BEMIDJI,218\r\n", 0},
        Case{{"--state=MN"},
             Header(", MN") + Row("MN", "ALBERT LEA", "56007", "507") + Row("MN", "BEMIDJI", "56601", "218") + NoMoreMatches,
             0},
        Case{{"--state", "mi", "--exact", "athens", "--format=csv"},
             CsvHeader + "49011,MI,ATHENS,269\r\n49012,MI,Athens,269\r\n", 0},
        // More than a page, up to the end of the table, under one header off a terminal.
        Case{{"--state", "WI"}, Header(", WI") + MadisonRows() + Row("WI", "MILWAUKEE", "53201", "414"), 0},
        Case{{"--state", "Georgia", "--format=tsv"}, TsvHeader, 1}));

INSTANTIATE_TEST_SUITE_P(
    ByCityAndState, QrvsLookup,
    ::testing::Values(
        // The text format of a city and a state is the quick search's own, byte for byte.
        Case{{"--format=text", "Athens,", "MI"},
             Header("ATHENS, MI") + Row("MI", "ATHENS", "49011", "269") + Row("MI", "Athens", "49012", "269") + NoMoreMatches,
             0},
        Case{{"--format=text", ",", "MN"},
             Header(", MN") + Row("MN", "ALBERT LEA", "56007", "507") + Row("MN", "BEMIDJI", "56601", "218") +
                 MadisonRows() + Row("WI", "MILWAUKEE", "53201", "414"),
             0},
        // --exact: the city must equal the text, not begin with it.
        Case{{"--exact", "Saint Joseph,", "MI"},
             Header("SAINT JOSEPH, MI") + Row("MI", "SAINT JOSEPH", "49085", "269") + NoMoreMatches, 0},
        Case{{"--format=csv", "Nowhere,", "MI"}, CsvHeader, 1},
        // An option's name may be cut short where it stays the only one.
        Case{{"--ex", "--form=csv", "Athens,", "AL"}, CsvHeader + "35611,AL,ATHENS,256\r\n", 0},
        // After "--" a word beginning with "-" is a word.
        Case{{"--format=csv", "--", "-x,", "MI"}, CsvHeader, 1}));

// Rows whose cities a format must quote, escape or convert; in city order BACK\SLASH,
// CAÑON CITY, EVIL..., O"NEILL, WINSTON, SALEM.
const std::vector<std::string> AwkwardRows = {
    "60001|IL|WINSTON, SALEM|815",  "60002|IL|O\"NEILL|815",      "60003|IL|BACK\\SLASH|815",
    "60004|IL|EVIL\x1B]0;X\x07|815", "60005|IL|CA\xD1ON CITY|815",
};

TEST(QrvsFormats, QuoteEscapeAndConvertEachField) {
    const QuickInstall install(AwkwardRows);
    const ProgramLocale utf8("C.UTF-8");
    ExpectRuns(install, {{"--state", "IL", "--format=csv"},
                         CsvHeader + "60003,IL,BACK\\SLASH,815\r\n60005,IL,CA\xC3\x91ON CITY,815\r\n"
                                     "60004,IL,EVIL\\x1B]0;X\\x07,815\r\n60002,IL,\"O\"\"NEILL\",815\r\n"
                                     "60001,IL,\"WINSTON, SALEM\",815\r\n",
                         0});
    ExpectRuns(install, {{"--state", "IL", "--format=tsv"},
                         TsvHeader + "60003\tIL\tBACK\\SLASH\t815\n60005\tIL\tCA\xC3\x91ON CITY\t815\n"
                                     "60004\tIL\tEVIL\\x1B]0;X\\x07\t815\n60002\tIL\tO\"NEILL\t815\n"
                                     "60001\tIL\tWINSTON, SALEM\t815\n",
                         0});
    ExpectRuns(install, {{"--state", "IL", "--format=json"},
                         "[\n"
                         "  {\"zip\": \"60003\", \"state\": \"IL\", \"city\": \"BACK\\\\SLASH\", \"area_code\": \"815\"},\n"
                         "  {\"zip\": \"60005\", \"state\": \"IL\", \"city\": \"CA\xC3\x91ON CITY\", \"area_code\": \"815\"},\n"
                         "  {\"zip\": \"60004\", \"state\": \"IL\", \"city\": \"EVIL\\\\x1B]0;X\\\\x07\", \"area_code\": \"815\"},\n"
                         "  {\"zip\": \"60002\", \"state\": \"IL\", \"city\": \"O\\\"NEILL\", \"area_code\": \"815\"},\n"
                         "  {\"zip\": \"60001\", \"state\": \"IL\", \"city\": \"WINSTON, SALEM\", \"area_code\": \"815\"}\n"
                         "]\n",
                         0});
    // In the text format the field is laid out as stored, then its control characters
    // shown: the escapes widen the line.
    ExpectRuns(install, {{"--zip", "60004"},
                         Header("Zip Code 60004") + "IL  EVIL\\x1B]0;X\\x07                   60004      815 \n" +
                             NoMoreMatches,
                         0});
}

TEST(QrvsFormats, FollowTheLocalesCharacterSetButJsonStaysUtf8) {
    const QuickInstall install(AwkwardRows);
    const ProgramLocale singleByte("C");
    ExpectRuns(install, {{"--zip", "60005", "--format=csv"}, CsvHeader + "60005,IL,CA\xD1ON CITY,815\r\n", 0});
    ExpectRuns(install, {{"--zip", "60005", "--format=json"},
                         "[\n  {\"zip\": \"60005\", \"state\": \"IL\", \"city\": \"CA\xC3\x91ON CITY\", \"area_code\": \"815\"}\n]\n",
                         0});
}

// A wrong command line: the message and the usage text on standard error, status 2,
// nothing on standard output, whether or not there is a database.
TEST(QrvsExitStatus, AWrongCommandLineIsAUsageError) {
    struct Wrong {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Wrong wrongs[] = {
        {{"--colour"}, "unknown option '--colour'"},
        {{"-x", "Athens,", "MI"}, "unknown option '-x'"},
        {{"-"}, "unknown option '-'"},
        {{"--zip"}, "option '--zip' needs a value"},
        {{"--exact=yes", "Athens,", "MI"}, "option '--exact' takes no value"},
        {{"--zip", "1", "--zip", "2"}, "option '--zip' is given twice"},
        {{"--format=xml", "--zip", "1"}, "unknown format 'xml' (text, csv, tsv or json)"},
        {{"--format=csv"}, "nothing to search for: give CITY, STATE, --zip, --area-code or --state"},
        {{"--format=csv", "Athens"}, "nothing to search for: give CITY, STATE, --zip, --area-code or --state"},
        {{"--state", "MI", "Athens,", "OH"}, "a state after a comma and --state cannot go together"},
        {{"--\x1B[2J"}, "unknown option '--\\x1B[2J'"},
        {{"--no-header", "--zip", "1"}, "--no-header goes with csv and tsv"},
        {{"--no-header", "--zip", "1", "--format=json"}, "--no-header goes with csv and tsv"},
    };
    for (const Database database : {Database::Indexed, Database::None}) {
        const QuickInstall install(database);
        for (const Wrong& wrong : wrongs) {
            const ProcessResult result = install.Run(wrong.arguments);
            EXPECT_EQ(result.err, "qrvs: " + wrong.message +
                                      "\n"
                                      "Usage: qrvs CITY, STATE\n"
                                      "  or:  qrvs [OPTION]... [CITY[, STATE]]\n"
                                      "  or:  qrvs --check FILE [OPTION]...\n"
                                      "Try 'qrvs --help' for more.\n")
                << Shown(wrong.arguments);
            EXPECT_EQ(result.out, "") << Shown(wrong.arguments);
            EXPECT_EQ(result.exitCode, 2) << Shown(wrong.arguments);
        }
    }
}

// In the text format a lookup that finds nothing says so, naming the cities of the state
// nearest in spelling where the state has no city of the name asked for; the data
// formats stay quiet.
TEST(QrvsLookupAnswers, NothingFoundIsSaidInTheTextFormat) {
    const QuickInstall install;
    struct Said {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    };
    const Said cases[] = {
        {{"--zip", "99999"}, Header("Zip Code 99999"), "qrvs: no row for zip code 99999\n"},
        {{"--exact", "--state", "MI", "Albino"}, Header("ALBINO, MI") + NoMoreMatches,
         "qrvs: no row for city ALBINO, state MI; the closest in MI: ALBION\n"},
        {{"--area-code", "269", "athns,", "Mich."}, Header("ATHNS, MICH.  Area Code 269") + NoMoreMatches,
         "qrvs: no row for city ATHNS, state MICH., area code 269; the closest in MI: ATHENS\n"},
        // The state has the city: nothing to suggest.
        {{"--area-code", "517", "--exact", "Athens,", "MI"}, Header("ATHENS, MI  Area Code 517") + NoMoreMatches,
         "qrvs: no row for city ATHENS, state MI, area code 517\n"},
        {{"--state", "MN", "Zzyzx"}, Header("ZZYZX, MN") + NoMoreMatches, "qrvs: no row for city ZZYZX, state MN\n"},
        {{"--exact", "Saint,", "MI"}, Header("SAINT, MI") + NoMoreMatches, "qrvs: no row for city SAINT, state MI\n"},
        {{"--zip", "99999", "--format=csv"}, CsvHeader, ""},
        {{"--exact", "--state", "MI", "Albino", "--format=json"}, "[]\n", ""},
    };
    for (const Said& c : cases) {
        const ProcessResult result = install.Run(c.arguments);
        EXPECT_EQ(result.out, c.out) << Shown(c.arguments);
        EXPECT_EQ(result.err, c.err) << Shown(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << Shown(c.arguments);
    }
}

TEST(QrvsLookupAnswers, AStateNoReadingKnowsIsAUsageError) {
    const QuickInstall install;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--state", "ZZ"}, {"--exact", "Athens,", "Atlantis"}, {"--zip", "4", "x,", "QQ"}}) {
        const ProcessResult result = install.Run(arguments);
        EXPECT_TRUE(result.err.starts_with("qrvs: unknown state '")) << Shown(arguments) << result.err;
        EXPECT_EQ(result.out, "") << Shown(arguments);
        EXPECT_EQ(result.exitCode, 2) << Shown(arguments);
    }
    // A state the table has, though no reading knows it, is known.
    const QuickInstall own({"09001|AE|APO|000", "49085|MI|SAINT JOSEPH|269"});
    ExpectRuns(own, {{"--state", "ae", "--format=csv"}, CsvHeader + "09001,AE,APO,000\r\n", 0});
}

TEST(QrvsLookupAnswers, SummaryGivesEachAreaCodeOnceWithItsZipCodes) {
    const QuickInstall install;
    const Case cases[] = {
        {{"--summary", "--state", "MI"}, "269  6 zip codes\n517  2 zip codes\n", 0},
        {{"--summary", "--exact", "Albion,", "Mich."}, "517  1 zip code\n", 0},
        {{"--summary", "--state", "MI", "--format=csv"}, "area_code,zip_codes\r\n269,6\r\n517,2\r\n", 0},
        {{"--summary", "--state", "MI", "--format=tsv", "--no-header"}, "269\t6\n517\t2\n", 0},
        {{"--summary", "--zip", "5", "--format=json"},
         "[\n  {\"area_code\": \"218\", \"zip_codes\": 1},\n  {\"area_code\": \"414\", \"zip_codes\": 1},\n"
         "  {\"area_code\": \"507\", \"zip_codes\": 1},\n  {\"area_code\": \"608\", \"zip_codes\": 15}\n]\n",
         0},
        {{"--summary", "--zip", "99999", "--format=json"}, "[]\n", 1},
    };
    for (const Case& c : cases) ExpectRuns(install, c);
}

TEST(QrvsExitStatus, AMissingDatabaseFailsALookupOnStandardError) {
    const QuickInstall install(Database::None);
    const ProcessResult result = install.Run({"--zip", "49085"});
    EXPECT_EQ(result.err, "qrvs: " + (fs::canonical(install.Dir()) / "QRVN.DBZ").string() + " can not be located.\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exitCode, 1);
}

TEST(QrvsExitStatus, ACharacterBeyondLatin1CanFindNoRow) {
    const QuickInstall install;
    const ProgramLocale utf8("C.UTF-8");
    const std::string beyondLatin1 =
        "qrvs: the search text holds a character beyond Latin-1, which the zip code table cannot hold\n";
    const std::string noUtf8 =
        "qrvs: the search text holds bytes that are no character of the locale's character set (UTF-8)\n";
    for (const auto& [arguments, err] : {std::pair{std::vector<std::string>{"\xC5\x81\xC3\xB3" "d\xC5\xBA,", "MI"}, beyondLatin1},
                                         {{"--zip", "4\xE2\x82\xAC"}, beyondLatin1},
                                         {{"Athens,", "M\xFF"}, noUtf8}}) {
        const ProcessResult result = install.Run(arguments);
        EXPECT_EQ(result.err, err) << Shown(arguments);
        EXPECT_EQ(result.out, "") << Shown(arguments);
        EXPECT_EQ(result.exitCode, 1) << Shown(arguments);
    }
}

// A table whose listings are larger than the C library's output buffer: writes fail
// while the rows are listed, not only at the last flush.
std::vector<std::string> ManyRows() {
    std::vector<std::string> rows;
    for (int zip = 10000; zip < 10500; ++zip) rows.push_back(std::to_string(zip) + "|NY|NEW YORK|212");
    return rows;
}

// Writing the output fails: a full disk is said, with status 1, after whatever was
// written; a reader that has gone is not, however the program learns of it.
TEST(QrvsExitStatus, AFailedWriteIsNoSuccess) {
    const QuickInstall small;
    const QuickInstall large(ManyRows());
    struct Run {
        const QuickInstall& install;
        std::vector<std::string> arguments;
    };
    const Run runs[] = {
        {small, {"Athens,", "MI"}},
        {small, {",", "AL"}},
        {small, {"?"}},
        {small, {"--zip", "4", "--format=json"}},
        {small, {"--help"}},
        {large, {",", "NY"}},
        {large, {"--zip", "1", "--format=csv"}},
        {large, {"--zip", "1", "--format=tsv"}},
        {large, {"--zip", "1", "--format=json"}},
    };
    for (const auto& [install, arguments] : runs) {
        const ProcessResult full = RunWithOutputTo(OutputTo::FullDisk, install.Program(), arguments, install.Dir());
        EXPECT_EQ(full.err, "qrvs: standard output: No space left on device\n") << Shown(arguments);
        EXPECT_EQ(full.exitCode, 1) << Shown(arguments);

        const ProcessResult gone = RunWithOutputTo(OutputTo::GoneReader, install.Program(), arguments, install.Dir());
        EXPECT_EQ(gone.err, "") << Shown(arguments);
        EXPECT_EQ(gone.exitCode, 128 + SIGPIPE) << Shown(arguments);

        const ProcessResult ignored =
            RunWithOutputTo(OutputTo::GoneReaderSignalIgnored, install.Program(), arguments, install.Dir());
        EXPECT_EQ(ignored.err, "") << Shown(arguments);
        EXPECT_EQ(ignored.exitCode, 1) << Shown(arguments);
    }
}

}  // namespace
}  // namespace qrvn::testing
