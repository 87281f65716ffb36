// Where an installation keeps its files: the layout file of a program folder, read and
// checked, and the ready folder's habits when there is none.

#include "site/layout.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "site/site_error.h"
#include "tests/support/support.h"

namespace qrvn::site {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// A program folder in a scratch folder, with a layout file of the given text and mode.
class LayoutTest : public ::testing::Test {
protected:
    // Each test gets a fresh scratch folder holding an empty program folder "lib"; a layout file
    // exists only once a test calls WriteLayout.
    LayoutTest() { fs::create_directory(Programs()); }
    fs::path Programs() const { return scratch / "lib"; }
    fs::path LayoutFile() const { return Programs() / LayoutFileName; }
    // The mode is set by chmod after writing, so the process umask does not narrow it and the
    // group and other write bits below reach the file as given.
    void WriteLayout(const std::string& text, mode_t mode = 0644) const {
        std::ofstream(LayoutFile()) << text;
        ::chmod(LayoutFile().c_str(), mode);
    }
    // Expects a SiteError whose message starts with the layout file's path and ": ", and returns
    // its code; without one it records a failure and returns Unreadable, which no case below
    // expects.
    SiteCode RefusalOf() const {
        try {
            Layout::Of(Programs());
        } catch (const SiteError& failure) {
            EXPECT_EQ(std::string(failure.what()).rfind(LayoutFile().string() + ": ", 0), 0u) << failure.what();
            return failure.Code();
        }
        ADD_FAILURE() << "the layout file was accepted";
        return SiteCode::Unreadable;
    }

    ScratchDir scratch;
};

// A well-formed layout with all three keys and absolute paths; the refusal cases append to it or
// change its mode.
const std::string Standard = "state=/var/lib/quorvane\ndata=/usr/share/quorvane\nsettings=/etc/quorvane/quorvane.conf\n";

TEST_F(LayoutTest, WithoutALayoutFileTheReadyFolderKeepsItsHabits) {
    const Layout layout = Layout::Of(Programs());
    EXPECT_FALSE(layout.Installed());
    // Without a layout file, InCurrentFolder gives an empty path, meaning the current folder, and
    // BesideProgram gives the program folder itself.
    EXPECT_EQ(layout.DatabaseFolder(ReadyDatabase::InCurrentFolder), fs::path());
    EXPECT_EQ(layout.DatabaseFolder(ReadyDatabase::BesideProgram), Programs());
    EXPECT_EQ(layout.ImportFolder(), fs::path());
    EXPECT_FALSE(layout.SettingsFile().has_value());
}

TEST_F(LayoutTest, AProgramWithoutAKnownFolderLooksInTheCurrentFolder) {
    // With an empty program folder, BesideProgram also comes out as the empty path.
    const Layout layout = Layout::Of(fs::path());
    EXPECT_FALSE(layout.Installed());
    EXPECT_EQ(layout.DatabaseFolder(ReadyDatabase::BesideProgram), fs::path());
}

TEST_F(LayoutTest, AnInstalledLayoutGivesTheSameFoldersToEveryProgram) {
    // Comment lines and blank lines before the keys are skipped.
    WriteLayout("# written at install time\n\n" + Standard);
    const Layout layout = Layout::Of(Programs());
    EXPECT_TRUE(layout.Installed());
    for (const ReadyDatabase ready : {ReadyDatabase::InCurrentFolder, ReadyDatabase::BesideProgram}) {
        EXPECT_EQ(layout.DatabaseFolder(ready), fs::path("/var/lib/quorvane"));
    }
    EXPECT_EQ(layout.ImportFolder(), fs::path("/usr/share/quorvane"));
    EXPECT_EQ(layout.SettingsFile(), fs::path("/etc/quorvane/quorvane.conf"));
}

TEST_F(LayoutTest, RelativePathsStartFromTheProgramFolder) {
    // Programs() is scratch/lib, so "../../" climbs above the scratch folder to its parent; the
    // expected paths show the result comes back without the ".." steps.
    WriteLayout("state=../../var/lib/quorvane\ndata=../../share/quorvane\nsettings=../../etc/quorvane/quorvane.conf\n");
    const Layout layout = Layout::Of(Programs());
    const fs::path prefix = scratch.Path().parent_path();
    EXPECT_EQ(layout.DatabaseFolder(ReadyDatabase::InCurrentFolder), prefix / "var/lib/quorvane");
    EXPECT_EQ(layout.ImportFolder(), prefix / "share/quorvane");
    EXPECT_EQ(layout.SettingsFile(), prefix / "etc/quorvane/quorvane.conf");
}

TEST_F(LayoutTest, RefusesALayoutFileThatOthersCouldHaveWrittenOrThatIsNotOne) {
    struct Case {
        const char* name;
        std::function<void()> make;
        SiteCode code;
    };
    const Case cases[] = {
        {"writable by its group", [this] { WriteLayout(Standard, 0664); }, SiteCode::Unsafe},
        {"writable by everyone", [this] { WriteLayout(Standard, 0646); }, SiteCode::Unsafe},
        {"a symbolic link to a good one",
         [this] {
             std::ofstream(scratch / "elsewhere") << Standard;
             fs::create_symlink(scratch / "elsewhere", LayoutFile());
         },
         SiteCode::Unsafe},
        {"a folder", [this] { fs::create_directory(LayoutFile()); }, SiteCode::Unsafe},
        {"a FIFO, not waited on", [this] { ::mkfifo(LayoutFile().c_str(), 0644); }, SiteCode::Unsafe},
        {"a line without =", [this] { WriteLayout(Standard + "state\n"); }, SiteCode::Malformed},
        {"an unknown key", [this] { WriteLayout(Standard + "home=/root\n"); }, SiteCode::Malformed},
        {"a key twice", [this] { WriteLayout(Standard + "data=/tmp\n"); }, SiteCode::Malformed},
        {"a key missing", [this] { WriteLayout("state=/a\ndata=/b\n"); }, SiteCode::Malformed},
        {"an empty path", [this] { WriteLayout("state=\ndata=/b\nsettings=/c\n"); }, SiteCode::Malformed},
        {"blanks around the key",
         [this] { WriteLayout("state =/a\ndata=/b\nsettings=/c\n"); },
         SiteCode::Malformed},
    };
    // Each case first removes what the previous one left: fs::remove deletes a file, a symbolic
    // link itself (not its target) or an empty folder. SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(LayoutFile());
        c.make();
        EXPECT_EQ(RefusalOf(), c.code);
    }
}

// Only root can give a file to another user.
TEST_F(LayoutTest, RefusesALayoutFileOwnedByAnotherUser) {
    // chown to another owner needs root, so the test is skipped otherwise.
    QRVN_SKIP_UNLESS_ROOT("gives the layout file to another user");
    WriteLayout(Standard);
    // With the folder owned by root and the file by another uid, the file is refused; once the
    // folder has the file's owner too, the same file is accepted.
    ASSERT_EQ(::chown(Programs().c_str(), 0, 0), 0);
    ASSERT_EQ(::chown(LayoutFile().c_str(), 65534, 65534), 0);
    EXPECT_EQ(RefusalOf(), SiteCode::Unsafe);
    // The owner of the program folder may have installed the tree himself.
    ASSERT_EQ(::chown(Programs().c_str(), 65534, 65534), 0);
    EXPECT_TRUE(Layout::Of(Programs()).Installed());
}

TEST(RunningProgramFolder, IsTheRealFolderOfTheRunningProgramsFile) {
    const fs::path folder = RunningProgramFolder();
    ASSERT_TRUE(folder.is_absolute()) << folder;
    // canonical resolves the /proc/self/exe link, so the folder is compared with every symbolic
    // link resolved.
    EXPECT_EQ(folder, fs::canonical("/proc/self/exe").parent_path());
    EXPECT_EQ(ThisInstallation().ProgramFolder(), folder);
    // The test binary's folder has no layout file, so this installation takes the uninstalled
    // habits.
    EXPECT_FALSE(ThisInstallation().Installed()) << "a test program has no layout file beside it";
}

}  // namespace
}  // namespace qrvn::site
