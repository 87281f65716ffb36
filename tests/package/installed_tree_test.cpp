// The installed tree: `cmake --install` into a scratch prefix, then the lower-case
// commands run from other folders, as a user runs them from the PATH.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/package/source_rows.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool GroupWritable(const fs::path& file) {
    return (fs::status(file).permissions() & fs::perms::group_write) != fs::perms::none;
}

class InstalledTreeTest : public ::testing::Test {
protected:
    InstalledTreeTest() {
        fs::create_directory(Elsewhere());
        const ProcessResult install = RunProcess(QRVN_CMAKE_COMMAND, {"--install", QRVN_BUILD_DIR, "--prefix", Prefix()},
                                                 scratch.Path(), "", 2min);
        EXPECT_EQ(install.exitCode, 0) << install.out << install.err;
    }

    std::string Prefix() const { return (scratch / "prefix").string(); }
    fs::path Elsewhere() const { return scratch / "elsewhere"; }
    fs::path Command(const std::string& name) const { return fs::path(Prefix()) / QRVN_INSTALL_BINDIR / name; }
    // The program folder, where the qrvs link leads.
    fs::path Programs() const { return fs::canonical(Command("qrvs")).parent_path(); }

    ProcessResult Qrvngen(const std::string& answer) const {
        return RunProcess(Command("qrvngen"), {}, Elsewhere(), answer + "\n", 2min);
    }
    ProcessResult Qrvs(const std::vector<std::string>& words) const {
        return RunProcess(Command("qrvs"), words, Elsewhere());
    }

    ScratchDir scratch;
};

TEST_F(InstalledTreeTest, ProgramsAndImportFilesShareOneFolderThatTheCommandsLeadTo) {
    const fs::path programs = Programs();
    EXPECT_NE(programs, fs::canonical(Command("qrvn")).parent_path());
    EXPECT_TRUE(fs::read_symlink(Command("qrvs")).is_relative()) << "a moved tree would lose QRVS";
    for (const char* name : {"QRVN", "QRVS", "QRVNGEN"}) {
        EXPECT_NE(fs::status(programs / name).permissions() & fs::perms::owner_exec, fs::perms::none) << name;
    }
    for (int number = 1; number <= 5; ++number) {
        const std::string name = "QRVN" + std::to_string(number) + ".DAT";
        EXPECT_EQ(FileText(programs / name), FileText(fs::path(QRVN_SOURCE_DIR) / "data" / name)) << name;
    }
    EXPECT_EQ(FileText(fs::path(Prefix()) / QRVN_INSTALL_DATAROOTDIR / "doc/quorvane/SOURCES.md"),
              FileText(fs::path(QRVN_SOURCE_DIR) / "data/SOURCES.md"));
    for (const char* command : {"qrvn", "qrvngen"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Command(command)))) << command;
        EXPECT_NE(fs::status(Command(command)).permissions() & fs::perms::others_exec, fs::perms::none) << command;
    }
}

TEST_F(InstalledTreeTest, ManualPagesAreInstalledCompressed) {
    for (const char* page : {"qrvn", "qrvs", "qrvngen"}) {
        const fs::path installed = fs::path(Prefix()) / QRVN_INSTALL_MANDIR / "man1" / (std::string(page) + ".1.gz");
        const ProcessResult unpacked = RunProcess("/bin/gzip", {"-d", "-c", installed.string()}, scratch.Path());
        EXPECT_EQ(unpacked.exitCode, 0) << page << ": " << unpacked.err;
        EXPECT_EQ(unpacked.out, FileText(fs::path(QRVN_SOURCE_DIR) / "man" / (std::string(page) + ".1"))) << page;
    }
}

TEST_F(InstalledTreeTest, CommandsRunFromAnyFolderAndKeepTheDatabaseInTheProgramFolder) {
    const fs::path database = Programs() / "QRVN.DBZ";
    const ProcessResult missing = Qrvs({"Athens,", "MI"});
    EXPECT_NE(missing.out.find(database.string() + " can not be located."), std::string::npos) << missing.out;

    const ProcessResult built = Qrvngen("YES");
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_NE(built.out.find("-- End --"), std::string::npos) << built.out;
    EXPECT_TRUE(fs::exists(database));
    EXPECT_FALSE(fs::exists(Elsewhere() / "QRVN.DBZ"));

    ExpectQrvsListing(Qrvs({"Athens,", "MI"}), "ATHENS", "MI");
}

TEST_F(InstalledTreeTest, MovedTreeStillWorksThroughLinksFromAnotherFolder) {
    const fs::path moved = scratch / "moved";
    fs::rename(Prefix(), moved);
    const fs::path links = scratch / "links";
    fs::create_directory(links);
    for (const char* command : {"qrvngen", "qrvs"}) {
        fs::create_symlink(moved / QRVN_INSTALL_BINDIR / command, links / command);
    }

    const ProcessResult built = RunProcess(links / "qrvngen", {}, Elsewhere(), "YES\n", 2min);
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_TRUE(fs::exists(fs::canonical(links / "qrvs").parent_path() / "QRVN.DBZ"));
    ExpectQrvsListing(RunProcess(links / "qrvs", {"Athens,", "MI"}, Elsewhere()), "ATHENS", "MI");
}

// In a program folder shared through its group (set-group-id), a database that qrvngen
// built, or that QRVNGEN built on its own and qrvn then found, is left writable for the
// group; elsewhere its permissions stay as the store made them.
TEST_F(InstalledTreeTest, SharedFolderKeepsTheDatabaseWritableForItsGroup) {
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "set-group-id folder" : "private folder");
        const fs::path programs = Programs();
        const fs::perms folderBit = fs::perms::set_gid;
        fs::permissions(programs, folderBit, shared ? fs::perm_options::add : fs::perm_options::remove);
        const fs::path database = programs / "QRVN.DBZ";

        fs::remove(database);
        EXPECT_EQ(Qrvngen("YES").exitCode, 0);
        EXPECT_EQ(GroupWritable(database), shared);

        fs::remove(database);
        EXPECT_EQ(RunProcess(programs / "QRVNGEN", {}, programs, "YES\n", 2min).exitCode, 0);
        // The store itself makes a new file group-writable in a set-group-id folder.
        EXPECT_EQ(GroupWritable(database), shared);
        // Without a terminal QRVN ends at once; the command around it still runs.
        EXPECT_EQ(RunProcess(Command("qrvn"), {}, Elsewhere()).exitCode, 1);
        EXPECT_EQ(GroupWritable(database), shared);
    }
}

// The window's build question runs the generator in the program folder. Ctrl+C there
// ends the generator alone: the command around QRVN stays with it, and QRVN asks again.
TEST_F(InstalledTreeTest, QrvnFromAnotherFolderBuildsTheDatabaseThroughItsQuestion) {
    TmuxSession session(Command("qrvn").string(), Elsewhere());
    ASSERT_TRUE(session.WaitFor("Create Data Base File Now?")) << session.ScreenText();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor("Type YES in capital letters")) << session.ScreenText();
    session.SendKeys({"C-c"});
    ASSERT_TRUE(session.WaitFor("Create Data Base File Now?")) << session.ScreenText();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor("Type YES in capital letters")) << session.ScreenText();
    session.SendText("YES");
    session.SendKeys({"Enter"});

    const SourceRow first = SourceRows().front();
    ASSERT_TRUE(session.WaitFor("Quorvane v1.00", 2min)) << session.ScreenText();
    EXPECT_TRUE(session.WaitFor(first.city)) << session.ScreenText();
    EXPECT_NE(session.ScreenText().find(first.zipCode), std::string::npos) << session.ScreenText();
    session.SendKeys({"F10", "Right", "Right", "Right", "Right", "Right", "Enter"});
    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.ExitStatus(), 0);

    EXPECT_TRUE(fs::exists(Programs() / "QRVN.DBZ"));
    EXPECT_FALSE(fs::exists(Elsewhere() / "QRVN.DBZ"));
}

}  // namespace
}  // namespace qrvn::testing
