/*
 * Tests DatabasePathBeside, which puts QRVN.DBZ in the directory of a program path. Also tests
 * ProgramPath, which must name the same file as /proc/self/exe.
 */
#include "quick/database_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qrvn::quick {
namespace {

TEST(DatabasePathBeside, IsTheProgramsDirectoryFollowedByTheFileName) {
    struct Case {
        std::string programPath;
        std::string expected;
    };
    // The last path element is replaced whatever it holds, including a " (deleted)" suffix. A bare
    // name or an empty path gives the bare file name.
    const Case cases[] = {
        {"/opt/qrvn/QRVS", "/opt/qrvn/QRVN.DBZ"},
        {"/QRVS", "/QRVN.DBZ"},
        {"/home/a b/bin.d/QRVS (deleted)", "/home/a b/bin.d/QRVN.DBZ"},
        {"QRVS", "QRVN.DBZ"},
        {"", "QRVN.DBZ"},
    };
    for (const Case& c : cases) EXPECT_EQ(DatabasePathBeside(c.programPath), c.expected) << c.programPath;
}

TEST(ProgramPath, NamesTheRunningProgramsFile) {
    const std::filesystem::path program = ProgramPath();
    ASSERT_TRUE(program.is_absolute()) << program;
    // equivalent compares the files themselves, so a spelling that differs from the link's text
    // still passes.
    EXPECT_TRUE(std::filesystem::equivalent(program, "/proc/self/exe")) << program;
}

}  // namespace
}  // namespace qrvn::quick
