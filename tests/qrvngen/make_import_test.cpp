// The import-file tool as a process: the shipped files, refusals, the split into five
// files, and the round trip through the generator into the store.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "qrvngen/import_file.h"
#include "store/store.h"
#include "store/zip_table.h"
#include "tests/qrvngen/gen_files.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn {
namespace {

using namespace std::string_literals;
using testing::FileBytes;
using testing::ProgramDir;
using testing::RunProcess;
using testing::ScratchDir;

const std::filesystem::path SourceDir = QRVN_TEST_SOURCE_DIR;

// Runs qrvn-make-import on the source, with the output directory as both its second argument and
// its working directory, and returns its exit code and output.
testing::ProcessResult MakeImport(const std::filesystem::path& source, const std::filesystem::path& outputDir) {
    return RunProcess(ProgramDir() / "qrvn-make-import", {source.string(), outputDir.string()}, outputDir);
}

// Written in binary mode so the line ends and bytes reach the tool exactly as given, with no
// newline translation.
std::filesystem::path WriteSource(const ScratchDir& dir, const std::string& text) {
    const std::filesystem::path source = dir / "source.txt";
    std::ofstream(source, std::ios::binary) << text;
    return source;
}

TEST(MakeImport, ShippedFilesAreAFreshRunOnTheSourceText) {
    ScratchDir dir;
    const testing::ProcessResult run = MakeImport(SourceDir / "data" / "us-zipcodes.txt", dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int number = 1; number <= ImportFileCount; ++number) {
        const std::string name = ImportFileName(number);
        const std::string shipped = FileBytes(SourceDir / "data" / name);
        // A missing or empty shipped file must fail here, so an empty fresh result cannot pass as
        // equal to it.
        EXPECT_FALSE(shipped.empty()) << name;
        EXPECT_TRUE(FileBytes(dir / name) == shipped) << name << " differs from a fresh run of the tool";
    }
}

struct Refusal {
    const char* name;
    std::string source;
    std::string where;  // what the message must name
};

TEST(MakeImport, RefusesACharacterTheFormatCannotCarry) {
    const std::string good = "00501|NY|HOLTSVILLE|631\r\n";
    // Columns are 1-based within the line: "00544|NY|HOLTS" is 14 characters, so the tab is column
    // 15. The message gives the character code in decimal.
    const std::vector<Refusal> refusals = {
        {"a tab", good + "00544|NY|HOLTS\tVILLE|631\r\n", "line 2, column 15: character code 9"},
        {"a carriage return inside a line", good + good + "1|NY|A\rB|631\n", "line 3, column 7: character code 13"},
        {"a NUL", "1|NY|A\0B|631\n"s, "line 1, column 7: character code 0"},
        {"DEL", good + "1|NY|A\x7F|631", "line 2, column 7: character code 127"},
        {"a code above 127", "1|NY|CAF\xC9|631\n", "line 1, column 9: character code 201"},
    };
    for (const Refusal& refusal : refusals) {
        ScratchDir dir;
        const testing::ProcessResult run = MakeImport(WriteSource(dir, refusal.source), dir.Path());
        EXPECT_EQ(run.exitCode, 1) << refusal.name;
        EXPECT_NE(run.err.find(refusal.where), std::string::npos) << refusal.name << ": " << run.err;
        // A refused source must leave no output behind; QRVN1.DAT is checked as the first of the
        // files the tool writes.
        EXPECT_FALSE(std::filesystem::exists(dir / "QRVN1.DAT")) << refusal.name;
    }
}

TEST(MakeImport, SplitsIntoFiveFilesOfNearlyEqualLineCountWithCrLfEnds) {
    std::string lfText, crLfText;
    for (int i = 0; i < 12; ++i) {
        const std::string row = std::to_string(10000 + i) + "|MI|SAINT JOSEPH|269";
        lfText += row + "\n";
        crLfText += row + "\r\n";
    }
    ScratchDir lf, crLf;
    // The LF source drops its final newline, so the checks below also show that a last line
    // without an end still gets CR LF.
    ASSERT_EQ(MakeImport(WriteSource(lf, lfText.substr(0, lfText.size() - 1)), lf.Path()).exitCode, 0);
    ASSERT_EQ(MakeImport(WriteSource(crLf, crLfText), crLf.Path()).exitCode, 0);
    // Twelve rows are spread over five files as 2+2+3+2+3. Each row, such as "10000|MI|SAINT
    // JOSEPH|269", has 25 characters, or 27 with CR LF.
    const std::size_t lineCounts[] = {2, 2, 3, 2, 3};
    for (int number = 1; number <= ImportFileCount; ++number) {
        const std::string bytes = FileBytes(lf / ImportFileName(number));
        EXPECT_EQ(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')), lineCounts[number - 1]);
        EXPECT_EQ(bytes.size(), lineCounts[number - 1] * 27) << "each line: 25 characters and CR LF";
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        EXPECT_EQ(bytes, FileBytes(crLf / ImportFileName(number))) << "LF and CR LF sources give the same file";
    }
}

// Sorts records as an index over the given columns orders them; equal keys keep their
// order of insertion.
std::vector<std::string> SortedBy(std::vector<std::string> records, const std::vector<ZipField>& key) {
    std::stable_sort(records.begin(), records.end(), [&key](const std::string& a, const std::string& b) {
        for (ZipField field : key) {
            const FieldPlace place = PlaceOf(field);
            // Compares only each field's slice of the record, at PlaceOf's offset and width, using
            // TextCompare, so the order matches what the store's indexes are checked against.
            const int order = TextCompare(a.substr(place.offset, place.width), b.substr(place.offset, place.width));
            if (order != 0) return order < 0;
        }
        // When all key fields are equal, returning false leaves a and b in insertion order under
        // stable_sort.
        return false;
    });
    return records;
}

TEST(MakeImport, RowsComeThroughTheGeneratorIntoEveryIndex) {
    std::string printable;
    // Codes 33 to 126 without the bar give every printable character that can sit inside a field.
    // They are split over three cities, and the third city, at 43 characters, is longer than 25
    // and gets cut.
    for (int c = 33; c < 127; ++c) {
        if (c != '|') printable.push_back(static_cast<char>(c));
    }
    // The rows cover lower case, a duplicate zip code, leading blanks, an empty area code and a
    // fifth field, so the ordering of each index is tested on them.
    const std::vector<std::string> rows = {
        "49085|MI|SAINT JOSEPH|269",
        "83814|ID|COEUR D'ALENE|208",
        "27101|NC|WINSTON-SALEM|336",
        "9|XX|" + printable.substr(0, 25) + "|1",
        "90|xx|" + printable.substr(25, 25) + "|!~",
        "10001|NY|NEW YORK|212",
        "10001|NY|new york|212",
        "  777|MI|  LEADING|  9",
        "49085|MI|Saint Joseph|269",
        "12345|MI|" + printable.substr(50) + "|",
        "60601|IL|CHICAGO|312|EXTRA",
    };
    std::string source;
    for (const std::string& row : rows) source += row + "\r\n";
    ScratchDir dir;
    ASSERT_EQ(MakeImport(WriteSource(dir, source), dir.Path()).exitCode, 0);
    // Runs the generator in the same directory, answering YES on its standard input.
    const testing::ProcessResult run = RunProcess(ProgramDir() / "QRVNGEN", {}, dir.Path(), "YES\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<std::string> expected;
    for (const std::string& row : rows) expected.push_back(testing::RecordOf(row).Bytes());
    const std::filesystem::path database = dir / DatabaseFileName;
    // The unnamed index gives the rows in source order. ZIP, STATE and AreaCode must equal a
    // stable sort by their key fields.
    EXPECT_EQ(testing::RecordsInOrder(database, ""), expected);
    EXPECT_EQ(testing::RecordsInOrder(database, "ZIP"), SortedBy(expected, {ZipField::ZipCode}));
    EXPECT_EQ(testing::RecordsInOrder(database, "STATE"),
              SortedBy(expected, {ZipField::State, ZipField::City, ZipField::ZipCode}));
    EXPECT_EQ(testing::RecordsInOrder(database, "AreaCode"),
              SortedBy(expected, {ZipField::AreaCode, ZipField::City, ZipField::ZipCode}));
}

}  // namespace
}  // namespace qrvn
