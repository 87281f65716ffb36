// QRVNGEN as a process off a terminal, in a scratch folder with import files of its own.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/qrvngen/gen_files.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"
#include "tools/import_scramble.h"

namespace qrvn {
namespace {

using testing::FileBytes;
using testing::NumberedRows;
using testing::ScratchDir;

const std::string FirstScreen =
    "Quorvane Database Generation Utility v1.0  06/14/93\n"
    "\n"
    "Only run this program to initially create the Quorvane zip code database.\n"
    "\n"
    "Type YES in capital letters to run this program. \n";

const std::string IndexScreen =
    "Flushing buffers . . .\n"
    "Generating Zip Index ......... 1 of 3\n"
    "Generating State Index ....... 2 of 3\n"
    "Generating Area Code Index ... 3 of 3\n"
    "Flushing Buffers ... Please wait . . .\n"
    "-- End --\n";

std::vector<std::string> RecordsOf(const std::vector<std::vector<std::string>>& files) {
    std::vector<std::string> records;
    for (const auto& file : files) {
        for (const std::string& row : file) records.push_back(testing::RecordOf(row).Bytes());
    }
    return records;
}

testing::ProcessResult RunGenerator(const ScratchDir& dir, const std::string& answer) {
    return testing::RunProcess(testing::CopyProgram("QRVNGEN", dir.Path()), {}, dir.Path(), answer);
}

TEST(Generator, AnyAnswerButYesTouchesNothing) {
    for (const std::string answer : {"yes\n", "Yes\n", "\n", "", "YES!\n", "Y E S\n", "YESS\n"}) {
        ScratchDir dir;
        testing::WriteImportFiles(dir.Path(), {NumberedRows(0, 2), {}, {}, {}, {}});
        const testing::ProcessResult run = RunGenerator(dir, answer);
        EXPECT_EQ(run.exitCode, 0) << answer;
        EXPECT_EQ(run.out, FirstScreen) << answer;
        EXPECT_FALSE(std::filesystem::exists(dir / DatabaseFileName)) << answer;
    }
}

TEST(Generator, AnExistingDatabaseIsDeletedOnlyAfterYes) {
    ScratchDir dir;
    testing::WriteImportFiles(dir.Path(), {NumberedRows(0, 3), {}, {}, {}, {}});
    testing::MakeZipDatabase(dir / DatabaseFileName, {"99999|ZZ|OLD ROW|999"});
    const std::string before = FileBytes(dir / DatabaseFileName);

    EXPECT_EQ(RunGenerator(dir, "yes\n").exitCode, 0);
    EXPECT_TRUE(FileBytes(dir / DatabaseFileName) == before);

    EXPECT_EQ(RunGenerator(dir, "YES\n").exitCode, 0);
    EXPECT_EQ(testing::RecordsInOrder(dir / DatabaseFileName, "ZIP"), RecordsOf({NumberedRows(0, 3)}));
}

TEST(Generator, BuildsAfterYesWithBlanksShowingEveryStepInOrder) {
    // 1203 lines and an empty file: the count is thinned to every thousandth line and the
    // last of each file, and runs on across the files.
    const std::vector<std::vector<std::string>> files = {
        NumberedRows(0, 1200), NumberedRows(1200, 2), {}, NumberedRows(1202, 1), NumberedRows(1203, 3)};
    ScratchDir dir;
    testing::WriteImportFiles(dir.Path(), files);
    const testing::ProcessResult run = RunGenerator(dir, "  YES  \n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, FirstScreen +
                           "Generating the Database - Please Wait . . .\n"
                           "Importing:  QRVN1.DAT\n"
                           "Processing:   1000 \n"
                           "Processing:   1200 \n"
                           "Importing:  QRVN2.DAT\n"
                           "Processing:   1202 \n"
                           "Importing:  QRVN3.DAT\n"
                           "Importing:  QRVN4.DAT\n"
                           "Processing:   1203 \n"
                           "Importing:  QRVN5.DAT\n"
                           "Processing:   1206 \n" +
                           IndexScreen);
    const std::vector<std::string> records = RecordsOf(files);
    EXPECT_EQ(testing::RecordsInOrder(dir / DatabaseFileName, ""), records);
    EXPECT_EQ(testing::RecordsInOrder(dir / DatabaseFileName, "ZIP"), records);
}

// Standard output that cannot take the texts: the run goes on to its end, and a full
// disk is said with status 1 whatever the answer; a reader that has gone (SIGPIPE as
// usual, or ignored) is not said, and is no success either.
TEST(Generator, AnOutputThatCannotBeWrittenIsNoSuccess) {
    struct Run {
        testing::OutputTo output;
        const char* answer;
        bool builds;
        std::string err;
    };
    const std::string full = "qrvngen: standard output: No space left on device\n";
    const Run runs[] = {
        {testing::OutputTo::FullDisk, "YES", true, full},
        {testing::OutputTo::FullDisk, "no", false, full},
        {testing::OutputTo::GoneReader, "YES", true, ""},
        {testing::OutputTo::GoneReaderSignalIgnored, "YES", true, ""},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.answer);
        ScratchDir dir;
        testing::WriteImportFiles(dir.Path(), {NumberedRows(0, 3), {}, {}, {}, {}});
        testing::CopyProgram("QRVNGEN", dir.Path());
        const testing::ProcessResult result = testing::RunWithOutputTo(
            run.output, "/bin/sh", {"-c", std::string("echo ") + run.answer + " | ./QRVNGEN"}, dir.Path());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, run.err);
        if (run.builds) {
            EXPECT_EQ(testing::RecordsInOrder(dir / DatabaseFileName, "ZIP"), RecordsOf({NumberedRows(0, 3)}));
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir / DatabaseFileName));
        }
    }
}

// What a failed build leaves: the database as it was before the run (here one row with
// its indexes), answering as before.
const std::string OldRow = "99999|ZZ|OLD ROW|999";

void ExpectOldDatabase(const ScratchDir& dir, const std::string& name) {
    EXPECT_EQ(testing::RecordsInOrder(dir / DatabaseFileName, "ZIP"), RecordsOf({{OldRow}})) << name;
    EXPECT_EQ(testing::RecordsInOrder(dir / DatabaseFileName, "STATE"), RecordsOf({{OldRow}})) << name;
}

struct Failure {
    const char* name;
    std::vector<std::vector<std::string>> files;  // written as QRVN1.DAT, QRVN2.DAT, ...
    std::string message;
    std::string outputEnd;  // the last count shown is the line that failed
    const char* folderAt;  // a folder made at the name of this import file, or null
    std::string appended;  // bytes appended to the last import file written
};

TEST(Generator, AFailureEndsTheRunLeavingTheDatabaseAsItWas) {
    std::vector<std::string> twentyFields = NumberedRows(10, 1);
    for (int i = 5; i <= 20; ++i) twentyFields[0] += "|F" + std::to_string(i);
    const std::vector<Failure> failures = {
        {"a missing import file", {NumberedRows(0, 4), NumberedRows(4, 2)}, "QRVN3.DAT: File not found",
         "Processing:   6 \nImporting:  QRVN3.DAT\n", nullptr, ""},
        {"twenty fields", {NumberedRows(0, 4), twentyFields}, "QRVN2.DAT: Subscript out of range",
         "Importing:  QRVN2.DAT\nProcessing:   5 \n", nullptr, ""},
        {"a folder at an import file's name", {NumberedRows(0, 4)}, "QRVN2.DAT: Is a directory",
         "Processing:   4 \nImporting:  QRVN2.DAT\n", "QRVN2.DAT", ""},
        {"a damaged line (plain text) at the end of the last file", {NumberedRows(0, 4), {}, {}, {}, NumberedRows(4, 3)},
         "QRVN5.DAT: Illegal function call", "Processing:   8 \n", nullptr, "10009|MI|PLAIN|269\r\n"},
        {"a damaged byte (a stored code below 128) inside a line", {NumberedRows(0, 4), {}, {}, {}, {}},
         "QRVN5.DAT: Illegal function call", "Processing:   5 \n", nullptr, "\xB1\xB0\xB0\xB1\x35|\xCD\xC9\r\n"},
    };
    for (const Failure& failure : failures) {
        ScratchDir dir;
        testing::WriteImportFiles(dir.Path(), failure.files);
        testing::MakeZipDatabase(dir / DatabaseFileName, {OldRow});
        if (failure.folderAt != nullptr) std::filesystem::create_directory(dir / failure.folderAt);
        if (!failure.appended.empty()) {
            std::ofstream appended(dir / ("QRVN" + std::to_string(failure.files.size()) + ".DAT"),
                                   std::ios::binary | std::ios::app);
            appended << failure.appended;
        }
        const testing::ProcessResult run = RunGenerator(dir, "YES\n");
        EXPECT_EQ(run.exitCode, 1) << failure.name;
        EXPECT_EQ(run.err, "qrvngen: " + failure.message + "\n") << failure.name;
        EXPECT_TRUE(run.out.ends_with(failure.outputEnd)) << failure.name << ": " << run.out;
        ExpectOldDatabase(dir, failure.name);
        EXPECT_FALSE(std::filesystem::exists(dir / (std::string(DatabaseFileName) + ".build"))) << failure.name;
    }
}

// An import file its user may not read, the run made by a user other than root (who
// reads every file): refused with the system's reason, the database as it was.
TEST(Generator, AnImportFileTheUserMayNotReadLeavesTheDatabaseAsItWas) {
    QRVN_SKIP_UNLESS_ROOT("runs the generator as the user nobody");
    ScratchDir dir;
    testing::WriteImportFiles(dir.Path(), {NumberedRows(0, 4), {}, {}, {}, {}});
    testing::MakeZipDatabase(dir / DatabaseFileName, {OldRow});
    testing::CopyProgram("QRVNGEN", dir.Path());
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    std::filesystem::permissions(dir / "QRVN4.DAT", std::filesystem::perms::owner_read);
    const testing::ProcessResult run = testing::RunProcess(
        "/usr/bin/setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "./QRVNGEN"}, dir.Path(), "YES\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "qrvngen: QRVN4.DAT: Permission denied\n");
    ExpectOldDatabase(dir, "unreadable");
}

// Where there was no database, a failed build leaves none: every program then offers to
// build it, as before any run.
TEST(Generator, AFailedFirstBuildLeavesNoDatabase) {
    ScratchDir dir;
    testing::WriteImportFiles(dir.Path(), {NumberedRows(0, 4), NumberedRows(4, 2)});
    const testing::ProcessResult run = RunGenerator(dir, "YES\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "qrvngen: QRVN3.DAT: File not found\n");
    EXPECT_FALSE(std::filesystem::exists(dir / DatabaseFileName));
}

TEST(Generator, AnUnscrambledLineIsAnIllegalFunctionCall) {
    ScratchDir dir;
    testing::WriteImportFiles(dir.Path(), {NumberedRows(0, 2), {}, {}, {}, {}});
    testing::MakeZipDatabase(dir / DatabaseFileName, {OldRow});
    {
        std::ofstream appended(dir / "QRVN1.DAT", std::ios::binary | std::ios::app);
        appended << "10002|MI|PLAIN TEXT|269\r\n";
    }
    const testing::ProcessResult run = RunGenerator(dir, "YES\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "qrvngen: QRVN1.DAT: Illegal function call\n");
    EXPECT_TRUE(run.out.ends_with("Processing:   3 \n")) << run.out;
    ExpectOldDatabase(dir, "unscrambled");
}

// The stored form (ImportOffset -128) of a line "<zip>|MI|<city>|269" whose city holds
// the raw stored byte in the middle.
std::string LineWithStoredByte(const std::string& zip, char stored) {
    std::string before = zip + "|MI|BAD", after = "CITY|269";
    ScrambleImportLine(before);
    ScrambleImportLine(after);
    return before + stored + after;
}

TEST(Generator, ALineThatWouldStoreAControlCharacterStopsTheRunNamingItsFileAndLine) {
    struct Case {
        const char* name;
        char stored;  // becomes the control character when unscrambled
        int code;
    };
    const Case cases[] = {
        {"escape", '\x9B', 27}, {"delete", '\xFF', 127}, {"tab", '\x89', 9}, {"NUL", '\x80', 0},
        {"line feed", '\n', 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        testing::WriteImportFiles(dir.Path(), {NumberedRows(0, 4), NumberedRows(4, 1), {}, {}, {}});
        testing::MakeZipDatabase(dir / DatabaseFileName, {OldRow});
        {
            std::ofstream appended(dir / "QRVN2.DAT", std::ios::binary | std::ios::app);
            appended << LineWithStoredByte("10005", c.stored) << "\r\n";
        }
        const testing::ProcessResult run = RunGenerator(dir, "YES\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  "qrvngen: QRVN2.DAT: Control character (code " + std::to_string(c.code) + ") in a field of line 2\n");
        EXPECT_TRUE(run.out.ends_with("Importing:  QRVN2.DAT\nProcessing:   6 \n")) << run.out;
        // The build stops as for every failure: the database stays as it was.
        ExpectOldDatabase(dir, c.name);
    }
}

// A control character that no column takes (in a field after the fourth, or beyond a
// column's width) stores nothing, and the line is taken.
TEST(Generator, AControlCharacterThatNoColumnTakesIsNoFailure) {
    ScratchDir dir;
    testing::WriteImportFiles(dir.Path(), {NumberedRows(0, 1), {}, {}, {}, {}});
    std::string fifthField = "10001|MI|CITY|269|X", longCity = "10002|MI|" + std::string(25, 'C');
    ScrambleImportLine(fifthField);
    ScrambleImportLine(longCity);
    {
        std::ofstream appended(dir / "QRVN1.DAT", std::ios::binary | std::ios::app);
        appended << fifthField << '\x9B' << "\r\n" << longCity << '\x9B' << "\r\n";
    }
    const testing::ProcessResult run = RunGenerator(dir, "YES\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing::RecordsInOrder(dir / DatabaseFileName, "ZIP").size(), 3u);
}

}  // namespace
}  // namespace qrvn
