// --help and --version of the three programs answer on standard output and touch
// nothing: QRVNGEN asks nothing and builds nothing even with YES waiting on its input,
// QRVN opens no window; a wrong command line gets status 2 and touches nothing either.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;

struct Program {
    const char* file;     // the program file
    const char* command;  // the name its messages begin with
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.file; }

// Everything in a folder: each file's bytes and time of last change.
using FolderState = std::map<std::string, std::pair<std::string, fs::file_time_type>>;

FolderState StateOf(const fs::path& dir) {
    FolderState state;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        state[entry.path().filename().string()] = {bytes.str(), entry.last_write_time()};
    }
    return state;
}

class ProgramOptions : public ::testing::TestWithParam<Program> {
protected:
    // The program with the import files beside it, with or without a database.
    fs::path Install(bool withDatabase) {
        const fs::path program = CopyProgram(GetParam().file, dir.Path());
        for (int number = 1; number <= 5; ++number) CopyProgram("QRVN" + std::to_string(number) + ".DAT", dir.Path());
        if (withDatabase) MakeZipDatabase(dir / "QRVN.DBZ", {"49085|MI|SAINT JOSEPH|269"});
        return program;
    }

    ScratchDir dir;
};

TEST_P(ProgramOptions, HelpAndVersionAnswerAndTouchNothing) {
    const std::string command = GetParam().command;
    for (const bool withDatabase : {false, true}) {
        SCOPED_TRACE(withDatabase ? "with a database" : "without a database");
        fs::remove_all(dir.Path());
        fs::create_directory(dir.Path());
        const fs::path program = Install(withDatabase);
        const FolderState before = StateOf(dir.Path());
        for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
                 {"--help"}, {"--he"}, {"--version", "--help"}}) {
            const ProcessResult help = RunProcess(program, arguments, dir.Path(), "YES\n");
            EXPECT_TRUE(help.out.starts_with("Usage: " + command + " ")) << arguments[0] << ":\n" << help.out;
            EXPECT_NE(help.out.find("--version"), std::string::npos) << arguments[0];
            EXPECT_EQ(help.err, "") << arguments[0];
            EXPECT_EQ(help.exitCode, 0) << arguments[0];
        }
        const ProcessResult version = RunProcess(program, {"--version"}, dir.Path(), "YES\n");
        EXPECT_EQ(version.out, command + " (Quorvane) 1.0\n");
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_TRUE(StateOf(dir.Path()) == before) << "the folder changed";
    }
}

TEST_P(ProgramOptions, AWrongCommandLineTouchesNothing) {
    const std::string command = GetParam().command;
    const fs::path program = Install(true);
    const FolderState before = StateOf(dir.Path());
    for (const std::string argument : {"--bogus", "-h", "--help=yes"}) {
        const ProcessResult wrong = RunProcess(program, {argument}, dir.Path(), "YES\n");
        EXPECT_TRUE(wrong.err.starts_with(command + ": ")) << argument << ": " << wrong.err;
        EXPECT_NE(wrong.err.find("Usage: " + command + " "), std::string::npos) << argument << ": " << wrong.err;
        EXPECT_NE(wrong.err.find("Try '" + command + " --help' for more.\n"), std::string::npos) << wrong.err;
        EXPECT_EQ(wrong.out, "") << argument;
        EXPECT_EQ(wrong.exitCode, 2) << argument;
    }
    EXPECT_TRUE(StateOf(dir.Path()) == before) << "the folder changed";
}

TEST_P(ProgramOptions, HelpThatCannotBeWrittenIsAFailure) {
    const fs::path program = Install(false);
    const ProcessResult full = RunWithOutputTo(OutputTo::FullDisk, program, {"--help"}, dir.Path());
    EXPECT_EQ(full.err, std::string(GetParam().command) + ": standard output: No space left on device\n");
    EXPECT_EQ(full.exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(EachProgram, ProgramOptions,
                         ::testing::Values(Program{"QRVS", "qrvs"}, Program{"QRVN", "qrvn"},
                                           Program{"QRVNGEN", "qrvngen"}),
                         [](const ::testing::TestParamInfo<Program>& tested) { return std::string(tested.param.file); });

// The window and the generator take no word: one is a mistake, not a wish to build.
TEST(ProgramOptions, TheWindowAndTheGeneratorTakeNoWord) {
    for (const Program program : {Program{"QRVN", "qrvn"}, Program{"QRVNGEN", "qrvngen"}}) {
        const ScratchDir dir;
        const fs::path copy = CopyProgram(program.file, dir.Path());
        const ProcessResult wrong = RunProcess(copy, {"help"}, dir.Path(), "YES\n");
        EXPECT_TRUE(wrong.err.starts_with(std::string(program.command) + ": unexpected argument 'help'\n")) << wrong.err;
        EXPECT_EQ(wrong.exitCode, 2) << program.file;
        EXPECT_FALSE(fs::exists(dir / "QRVN.DBZ")) << program.file;
    }
}

// The window's refusal of what is no terminal is a message like the others.
TEST(ProgramOptions, TheWindowWithoutATerminalSaysSoAfterItsName) {
    const ScratchDir dir;
    const ProcessResult run = RunProcess(CopyProgram("QRVN", dir.Path()), {}, dir.Path());
    EXPECT_TRUE(run.err.starts_with("qrvn: This program shows a window and needs a terminal")) << run.err;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(fs::exists(dir / "QRVN.DBZ"));
}

}  // namespace
}  // namespace qrvn::testing
