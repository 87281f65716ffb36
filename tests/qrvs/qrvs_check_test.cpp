// qrvs --check: an address list read as CSV, each row written back with whether its
// zip code, city and state belong together.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/qrvs/quick_fixture.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;

// Table rows as zip|state|city|area code; "Athens" keeps its small letters and ST JOHN is stored
// abbreviated, so the answers show the stored text.
const std::vector<std::string> CheckRows = {
    "00501|NY|HOLTSVILLE|631", "49085|MI|SAINT JOSEPH|269", "87532|NM|ESPANOLA|505", "49012|MI|Athens|269",
    "67576|KS|ST JOHN|620",
};

// These four columns are added after the input's own columns, in the header and in every row.
const std::string AnswerHeader = "zip_status,zip_city,zip_state,zip_area_code";
// Answer fields for 49085 when the zip code is known, taken from the stored row.
const std::string SaintJosephOk = "ok,SAINT JOSEPH,MI,269";

struct Case {
    std::string name;
    std::string list;                // the file's bytes
    std::vector<std::string> extra;  // arguments after --check FILE
    std::string out;
    // Status 1 where any row's answer is not ok (EachStatus, ShortAndLongRows, StrayQuotes), 0
    // otherwise.
    int exitCode;
};

// Makes gtest name a failing case by its name, not by its bytes.
void PrintTo(const Case& tested, std::ostream* out) { *out << tested.name; }

class QrvsCheck : public ::testing::TestWithParam<Case> {};

// Binary mode writes the CRLF ends and raw bytes unchanged.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The list is written into the install's directory and named relatively, so the program finds it
// there when it runs.
TEST_P(QrvsCheck, WritesEveryRowWithItsAnswer) {
    const QuickInstall install(CheckRows);
    WriteFile(install.Dir() / "list.csv", GetParam().list);
    std::vector<std::string> arguments = {"--check", "list.csv"};
    arguments.insert(arguments.end(), GetParam().extra.begin(), GetParam().extra.end());
    const ProcessResult result = install.Run(arguments);
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, "");  // standard error is no terminal: no summary
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
}

// In EachStatus, "St. Joseph, Mich." is ok, 501 is read as 00501, 49085-1234 with OH is
// wrong_state, Benton Harbor is wrong_city, 99999 is unknown_zip and 4908A is bad_zip, and the
// last two get empty answer fields. CSV output ends each line with CRLF even when the input used
// LF. In JSON a repeated key gets a suffix such as _2, an empty name becomes column_3, and an
// input column named like an answer column is renamed. --no-header drops only the output header.
// The input's first line is still read as the header.
INSTANTIATE_TEST_SUITE_P(
    Lists, QrvsCheck,
    ::testing::Values(
        Case{"EachStatus",
             "name,zip,city,state\r\n"
             "\"Smith, \"\"Jr\"\"\",49085,St. Joseph,Mich.\r\n"
             "Doe,501,holtsville,New York\r\n"
             "Roe,49085-1234,Saint Joseph,OH\r\n"
             "Poe,49085,Benton Harbor,mi\r\n"
             "Moe,99999,X,MI\r\n"
             "Zoe,4908A,X,MI\r\n"
             "Joe,67576,Saint John,KS\r\n",
             {},
             "name,zip,city,state," + AnswerHeader + "\r\n"
             "\"Smith, \"\"Jr\"\"\",49085,St. Joseph,Mich.," + SaintJosephOk + "\r\n"
             "Doe,501,holtsville,New York,ok,HOLTSVILLE,NY,631\r\n"
             "Roe,49085-1234,Saint Joseph,OH,wrong_state,SAINT JOSEPH,MI,269\r\n"
             "Poe,49085,Benton Harbor,mi,wrong_city,SAINT JOSEPH,MI,269\r\n"
             "Moe,99999,X,MI,unknown_zip,,,\r\n"
             "Zoe,4908A,X,MI,bad_zip,,,\r\n"
             "Joe,67576,Saint John,KS,ok,ST JOHN,KS,620\r\n",
             1},
        // LF line ends, a line break inside quotes, empty lines (no rows), no city or
        // state column: the zip code alone is checked.
        Case{"LineBreaksAndEmptyLines",
             "Zip Code,note\n\n49085,\"line one\nline two\"\n\n\n501,\"\"\n",
             {},
             "Zip Code,note," + AnswerHeader + "\r\n49085,\"line one\nline two\"," + SaintJosephOk +
                 "\r\n501,,ok,HOLTSVILLE,NY,631\r\n",
             0},
        Case{"ByteOrderMarkAndUtf8",
             "\xEF\xBB\xBFZIP,City\n87532,Espa\xC3\xB1ola\n",
             {},
             "\xEF\xBB\xBFZIP,City," + AnswerHeader + "\r\n87532,Espa\xC3\xB1ola,ok,ESPANOLA,NM,505\r\n",
             0},
        Case{"Latin1BytesStayAsTheyAre",
             "zip,city\n87532,Espa\xF1ola\n",
             {},
             "zip,city," + AnswerHeader + "\r\n87532,Espa\xF1ola,ok,ESPANOLA,NM,505\r\n",
             0},
        Case{"Latin1InJsonIsUtf8",
             "zip,city\n87532,Espa\xF1ola\n",
             {"--format=json"},
             "[\n  {\"zip\": \"87532\", \"city\": \"Espa\xC3\xB1ola\", \"zip_status\": \"ok\", \"zip_city\": \"ESPANOLA\", "
             "\"zip_state\": \"NM\", \"zip_area_code\": \"505\"}\n]\n",
             0},
        // The first of two columns named alike is the zip code's; json keeps both keys.
        Case{"DuplicateHeaderNames",
             "zip,zip,,zip_status\n49085,99999,x,y\n",
             {"--format=json"},
             "[\n  {\"zip\": \"49085\", \"zip_2\": \"99999\", \"column_3\": \"x\", \"zip_status_2\": \"y\", \"zip_status\": "
             "\"ok\", \"zip_city\": \"SAINT JOSEPH\", \"zip_state\": \"MI\", \"zip_area_code\": \"269\"}\n]\n",
             0},
        Case{"OnlyAHeader", "zip,city\r\n", {}, "zip,city," + AnswerHeader + "\r\n", 0},
        Case{"OnlyAHeaderInJson", "zip,city\r\n", {"--format=json"}, "[]\n", 0},
        Case{"NamedColumns",
             "Postleitzahl,Ort,Land\n49085,Saint Joseph,Ohio\n",
             {"--columns=postleitzahl,ORT"},
             "Postleitzahl,Ort,Land," + AnswerHeader + "\r\n49085,Saint Joseph,Ohio," + SaintJosephOk + "\r\n",
             0},
        // A short row is filled to the header's width; a long one keeps its fields.
        Case{"ShortAndLongRows",
             "zip,city,state\n49085\n49085,x,MI,extra\n",
             {},
             "zip,city,state," + AnswerHeader + "\r\n49085,,," + SaintJosephOk +
                 "\r\n49085,x,MI,extra,wrong_city,SAINT JOSEPH,MI,269\r\n",
             1},
        Case{"TsvEscapesItsSeparators",
             "zip,note\n49085,\"a\tb\\c\r\nd\"\n",
             {"--format=tsv"},
             "zip\tnote\tzip_status\tzip_city\tzip_state\tzip_area_code\n49085\ta\\tb\\\\c\\r\\nd\tok\tSAINT JOSEPH\tMI\t269\n",
             0},
        Case{"NoHeader", "zip\n49085\n", {"--no-header"}, "49085," + SaintJosephOk + "\r\n", 0},
        // Unquoted at the start of the output, the field would read back as a mark.
        Case{"AFieldBeginningWithTheByteOrderMarksBytesStaysQuoted",
             "\"\xEF\xBB\xBFnote\",zip\nx,49085\n",
             {},
             "\"\xEF\xBB\xBFnote\",zip," + AnswerHeader + "\r\nx,49085," + SaintJosephOk + "\r\n",
             0},
        // Quotes as spreadsheets write them by mistake are read, not refused.
        Case{"StrayQuotes", "zip,name\n49085,ab\"c\n\"49085\"x,\"open\n", {},
             "zip,name," + AnswerHeader + "\r\n49085,\"ab\"\"c\"," + SaintJosephOk + "\r\n49085x,\"open\n\",bad_zip,,,\r\n", 1}),
    [](const ::testing::TestParamInfo<Case>& tested) { return tested.param.name; });

// "-" reads the list from standard input. The 10 MiB field passes through unchanged, and the row
// after it is still answered.
TEST(QrvsCheckFile, ReadsStandardInputAndAFieldOfTenMegabytes) {
    const QuickInstall install(CheckRows);
    const std::string big(10 << 20, 'x');
    const ProcessResult result =
        RunProcess(install.Program(), {"--check", "-"}, install.Dir(), "zip,note\n49085,\"" + big + "\"\n501,\n");
    EXPECT_EQ(result.out, "zip,note," + AnswerHeader + "\r\n49085," + big + "," + SaintJosephOk +
                              "\r\n501,,ok,HOLTSVILLE,NY,631\r\n");
    EXPECT_EQ(result.exitCode, 0);
}

// Each of these lists is refused with status 2 and a message on standard error, and nothing is
// written to standard output.
TEST(QrvsCheckFile, ListsThatCannotBeCheckedAreStatusTwo) {
    const QuickInstall install(CheckRows);
    struct Refused {
        std::string list;  // none: no such file
        std::vector<std::string> extra;
        std::string err;
    };
    const Refused cases[] = {
        {"", {}, "qrvs: list.csv: no header row\n"},
        {"name,city\nx,y\n", {},
         "qrvs: list.csv: no zip code column in the header (zip, zip code, zipcode, zip5 or postal code; or --columns)\n"},
        {"zip,city\n", {"--columns=zip,town"}, "qrvs: list.csv: no column 'town' in the header\n"},
    };
    for (const Refused& c : cases) {
        WriteFile(install.Dir() / "list.csv", c.list);
        std::vector<std::string> arguments = {"--check", "list.csv"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const ProcessResult result = install.Run(arguments);
        EXPECT_EQ(result.err, c.err) << c.list;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.exitCode, 2) << c.list;
    }
    // For a missing file or a directory, the message is the system's error text after the given
    // name.
    const ProcessResult missing = install.Run({"--check", "nosuch.csv"});
    EXPECT_EQ(missing.err, "qrvs: nosuch.csv: No such file or directory\n");
    EXPECT_EQ(missing.exitCode, 2);
    const ProcessResult directory = install.Run({"--check", "."});
    EXPECT_EQ(directory.err, "qrvs: .: Is a directory\n");
    EXPECT_EQ(directory.exitCode, 2);
}

TEST(QrvsCheckFile, WrongCommandLinesAreUsageErrors) {
    const QuickInstall install(CheckRows);
    WriteFile(install.Dir() / "list.csv", "zip\n49085\n");
    // Only the start of standard error is compared, so whatever follows the message is not
    // checked.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--check", "list.csv", "Athens,", "MI"}, "qrvs: --check takes no search: give the list alone\n"},
        {{"--check", "list.csv", "--zip", "49085"}, "qrvs: --check takes no search: give the list alone\n"},
        {{"--check", "list.csv", "--format=text"}, "qrvs: --check writes csv, tsv or json\n"},
        {{"--check", "list.csv", "--columns=a,b,c,d"}, "qrvs: --columns takes ZIP[,CITY[,STATE]]\n"},
        {{"--check", "list.csv", "--columns=,city"}, "qrvs: --columns takes ZIP[,CITY[,STATE]]\n"},
        {{"--columns=zip", "--zip", "49085"}, "qrvs: --columns goes with --check\n"},
        {{"--check", "list.csv", "--format=json", "--no-header"}, "qrvs: --no-header goes with csv and tsv\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const ProcessResult result = install.Run(arguments);
        EXPECT_TRUE(result.err.starts_with(message)) << Shown(arguments) << ": " << result.err;
        EXPECT_EQ(result.exitCode, 2) << Shown(arguments);
        EXPECT_EQ(result.out, "") << Shown(arguments);
    }
}

TEST(QrvsCheckFile, AMissingDatabaseIsAFailure) {
    // With no database the run fails with status 1, not the usage status 2, and the message gives
    // the full path of QRVN.DBZ in the install directory.
    const QuickInstall install(QuickInstall::Database::None);
    WriteFile(install.Dir() / "list.csv", "zip\n49085\n");
    const ProcessResult result = install.Run({"--check", "list.csv"});
    EXPECT_EQ(result.err, "qrvs: " + (fs::canonical(install.Dir()) / "QRVN.DBZ").string() + " can not be located.\n");
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
}  // namespace qrvn::testing
