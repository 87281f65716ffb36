// The installed tree: `cmake --install` into a scratch prefix, then the lower-case
// commands run from other folders, as a user runs them from the PATH.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/package/source_rows.h"
#include "tests/support/support.h"
#include "tools/import_scramble.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the whole file as bytes, so CRLF line ends take part in the comparisons below; a file that
// cannot be opened gives an empty string instead of failing the read.
std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// symlink_status rather than status, so a path that is a link reports the link's own bits rather
// than those of the file it points to.
fs::perms Permissions(const fs::path& file) { return fs::symlink_status(file).permissions(); }

// Every test gets a fresh installation: the constructor runs cmake --install on the build folder
// into scratch/prefix, with a two-minute limit. A failed install is reported with its output but
// does not stop the test. Elsewhere is created first and is always empty: the commands run from
// there, and tests check that nothing was written into it.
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
    // Commands sit in the bin folder set at build time, as links into Programs(); the layout file
    // in Programs() leads from there to Data() and State().
    fs::path Command(const std::string& name) const { return fs::path(Prefix()) / QRVN_INSTALL_BINDIR / name; }
    fs::path Programs() const { return fs::path(Prefix()) / "lib/quorvane"; }
    fs::path Data() const { return fs::path(Prefix()) / QRVN_INSTALL_DATAROOTDIR / "quorvane"; }
    fs::path State() const { return fs::path(Prefix()) / "var/lib/quorvane"; }

    // answer plus a newline goes to the generator's standard input as its reply to the
    // confirmation question; the two-minute limit covers building the whole database.
    ProcessResult Qrvngen(const std::string& answer) const {
        return RunProcess(Command("qrvngen"), {}, Elsewhere(), answer + "\n", 2min);
    }
    // words are passed as separate arguments. The command runs from Elsewhere with RunProcess's
    // default time limit.
    ProcessResult Qrvs(const std::vector<std::string>& words) const {
        return RunProcess(Command("qrvs"), words, Elsewhere());
    }

    ScratchDir scratch;
};

TEST_F(InstalledTreeTest, ProgramsImportFilesAndStateLieApartWhereTheLayoutFileSays) {
    // program is mode 0755 and readOnly is 0644, written out bit by bit.
    constexpr fs::perms program = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;
    constexpr fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::others_read;
    EXPECT_EQ(Permissions(Programs()), program);
    for (const char* name : {"QRVN", "QRVS", "QRVNGEN"}) {
        EXPECT_EQ(Permissions(Programs() / name), program) << name;
        std::string command = name;
        // Lower-casing a program's name gives its command name, for example "QRVS" gives "qrvs".
        // That command must be a relative link, "../lib/quorvane/QRVS", so the tree can be moved
        // and still work.
        for (char& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(fs::read_symlink(Command(command)), fs::path("../lib/quorvane") / name) << command;
    }
    EXPECT_EQ(Permissions(Programs() / "quorvane.layout"), readOnly);
    // The layout file is compared byte for byte. Its paths are relative to lib/quorvane:
    // "../../var/lib/quorvane" leads from prefix/lib/quorvane to prefix/var/lib/quorvane.
    EXPECT_EQ(FileText(Programs() / "quorvane.layout"),
              "# Where this installation of Quorvane keeps its files (written at install time).\n"
              "# Paths are absolute, or relative to this folder.\n"
              "state=../../var/lib/quorvane\n"
              "data=../../" QRVN_INSTALL_DATAROOTDIR "/quorvane\n"
              "settings=../../etc/quorvane/quorvane.conf\n");
    // QRVN1.DAT through QRVN5.DAT must be installed read-only and be identical to the files in the
    // source tree's data folder.
    for (int number = 1; number <= 5; ++number) {
        const std::string name = "QRVN" + std::to_string(number) + ".DAT";
        EXPECT_EQ(Permissions(Data() / name), readOnly) << name;
        EXPECT_EQ(FileText(Data() / name), FileText(fs::path(QRVN_SOURCE_DIR) / "data" / name)) << name;
    }
    // The state folder is installed but left empty, because only the generator creates the
    // database.
    EXPECT_TRUE(fs::is_directory(State()));
    EXPECT_TRUE(fs::is_empty(State()));
    EXPECT_TRUE(fs::is_directory(fs::path(Prefix()) / "etc/quorvane"));
    const fs::path doc = fs::path(Prefix()) / QRVN_INSTALL_DATAROOTDIR / "doc/quorvane";
    for (const char* name : {"README.md", "SOURCES.md", "CHANGES.txt", "copyright", "changelog.gz"}) {
        EXPECT_TRUE(fs::is_regular_file(doc / name)) << name;
    }
    // Only these two documents are compared with the source text; the others only have to exist as
    // regular files.
    for (const char* name : {"SOURCES.md", "CHANGES.txt"})  // the credits, and what changed in the rows
        EXPECT_EQ(FileText(doc / name), FileText(fs::path(QRVN_SOURCE_DIR) / "data" / name)) << name;
}

TEST_F(InstalledTreeTest, ManualPagesAreInstalledCompressed) {
    for (const char* page : {"qrvn", "qrvs", "qrvngen"}) {
        const fs::path installed = fs::path(Prefix()) / QRVN_INSTALL_MANDIR / "man1" / (std::string(page) + ".1.gz");
        // gzip -d -c writes the unpacked page to standard output. Exit status 0 proves the page is
        // a valid gzip file, and the text must equal the source page.
        const ProcessResult unpacked = RunProcess("/bin/gzip", {"-d", "-c", installed.string()}, scratch.Path());
        EXPECT_EQ(unpacked.exitCode, 0) << page << ": " << unpacked.err;
        EXPECT_EQ(unpacked.out, FileText(fs::path(QRVN_SOURCE_DIR) / "man" / (std::string(page) + ".1"))) << page;
    }
}

TEST_F(InstalledTreeTest, CommandsRunFromAnyFolderAndKeepTheDatabaseInTheStateFolder) {
    // Before any build, qrvs names the full path of the missing database in the state folder. This
    // shows that it looks there and not in the folder it runs from.
    const fs::path database = State() / "QRVN.DBZ";
    const ProcessResult missing = Qrvs({"Athens,", "MI"});
    EXPECT_NE(missing.out.find(database.string() + " can not be located."), std::string::npos) << missing.out;

    // Answered YES, the generator builds the database and prints "-- End --". Elsewhere stays
    // empty, so the working folder is never written to.
    const ProcessResult built = Qrvngen("YES");
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_NE(built.out.find("-- End --"), std::string::npos) << built.out;
    EXPECT_TRUE(fs::exists(database));
    EXPECT_TRUE(fs::is_empty(Elsewhere()));

    // The query is typed in mixed case with a trailing comma ("Athens,", "MI"), while the listing
    // is checked in capitals.
    ExpectQrvsListing(Qrvs({"Athens,", "MI"}), "ATHENS", "MI");
    // A city of each territory the data holds, and a corrected city.
    const std::pair<const char*, const char*> cities[] = {
        {"MAYAGUEZ", "PR"}, {"KINGSHILL", "VI"}, {"HAGATNA", "GU"}, {"PAGO PAGO", "AS"}, {"SAIPAN", "MP"}, {"JURUPA VALLEY", "CA"},
    };
    // Each city becomes two arguments, the city with a comma appended followed by the state, for
    // example "PAGO PAGO," and "AS".
    for (const auto& [city, state] : cities) ExpectQrvsListing(Qrvs({std::string(city) + ",", state}), city, state);
}

// The whole prefix is moved, and the commands are then reached through absolute links in a third
// folder. The database must still land in moved/var/lib/quorvane. The chain is links/qrvngen, then
// moved/bin/qrvngen, then ../lib/quorvane/QRVNGEN, so the layout file can only be found by
// following both links.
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
    EXPECT_TRUE(fs::exists(moved / "var/lib/quorvane/QRVN.DBZ"));
    ExpectQrvsListing(RunProcess(links / "qrvs", {"Athens,", "MI"}, Elsewhere()), "ATHENS", "MI");
}

// A state folder shared through its group (set-group-id) gets a database, side files
// included, that its group may write; a private folder, one that only its owner may
// write.
TEST_F(InstalledTreeTest, ASharedStateFolderGetsADatabaseItsGroupMayWrite) {
    // Both cases run in sequence on the same installation: the set-group-id bit is added to the
    // state folder on the first round and removed on the second.
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "set-group-id folder" : "private folder");
        fs::permissions(State(), fs::perms::set_gid, shared ? fs::perm_options::add : fs::perm_options::remove);
        // A new database in each: a rebuild keeps the lock file the database had.
        for (const auto& file : fs::directory_iterator(State())) fs::remove(file.path());
        EXPECT_EQ(Qrvngen("YES").exitCode, 0);
        // ASSERT rather than EXPECT, because an empty folder would let the loop below pass without
        // checking anything.
        ASSERT_FALSE(fs::is_empty(State()));
        for (const auto& file : fs::directory_iterator(State())) {
            // Every file the build left, the database and its side files alike, must carry group
            // write exactly when the folder is set-group-id.
            EXPECT_EQ((Permissions(file.path()) & fs::perms::group_write) != fs::perms::none, shared) << file.path();
        }
    }
}

// An installed generator reads the import files of the tree, never those of the folder
// it runs in, and refuses a line that would store a control character, naming its file
// and line.
TEST_F(InstalledTreeTest, GeneratorReadsTheTreesImportFilesAndRefusesAControlCharacter) {
    // Decoy QRVN1.DAT to QRVN5.DAT files in the working folder, each holding one non-import line.
    // A generator that read these instead of the tree's files would fail with a different message.
    for (int number = 1; number <= 5; ++number) {
        std::ofstream(Elsewhere() / ("QRVN" + std::to_string(number) + ".DAT")) << "not an import file\r\n";
    }
    std::string first = "00100|NY|FIRST|631", before = "00101|NY|HOSTILE", after = "CITY|631";
    // All three parts are passed through ScrambleImportLine before being written.
    for (std::string* part : {&first, &before, &after}) ScrambleImportLine(*part);
    const fs::path hostile = Data() / "QRVN3.DAT";
    // The tree's QRVN3.DAT is overwritten with two CRLF lines: a valid first line, and a second
    // line with a single byte placed between the two scrambled parts.
    std::ofstream(hostile, std::ios::binary | std::ios::trunc) << first << "\r\n" << before << '\x9B' << after << "\r\n";

    const ProcessResult refused = Qrvngen("YES");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "qrvngen: " + hostile.string() + ": Control character (code 27) in a field of line 2\n");
    // The build stopped there, before the new database took the place of any: there is
    // none, as before the run.
    EXPECT_FALSE(fs::exists(State() / "QRVN.DBZ"));
}

// The window's build question runs the generator, which builds the database in the
// state folder wherever QRVN runs. Ctrl+C there ends the generator alone: QRVN asks
// again.
TEST_F(InstalledTreeTest, QrvnFromAnotherFolderBuildsTheDatabaseThroughItsQuestion) {
    // qrvn runs in a tmux session started in Elsewhere. The test reacts only to what appears on
    // the screen.
    TmuxSession session(Command("qrvn").string(), Elsewhere());
    ASSERT_TRUE(session.WaitFor("Create Data Base File Now?")) << session.ScreenText();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor("Type YES in capital letters")) << session.ScreenText();
    // Ctrl+C at the YES prompt must end only the generator; the window must then show the build
    // question again rather than exit.
    session.SendKeys({"C-c"});
    ASSERT_TRUE(session.WaitFor("Create Data Base File Now?")) << session.ScreenText();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor("Type YES in capital letters")) << session.ScreenText();
    session.SendText("YES");
    session.SendKeys({"Enter"});

    const SourceRow first = SourceRows().front();
    // Up to two minutes for the build. The window then shows the first source row, the lowest zip
    // code, with its city and zip code.
    ASSERT_TRUE(session.WaitFor("Quorvane v1.00", 2min)) << session.ScreenText();
    EXPECT_TRUE(session.WaitFor(first.city)) << session.ScreenText();
    EXPECT_NE(session.ScreenText().find(first.zipCode), std::string::npos) << session.ScreenText();
    // F10, five presses of Right and Enter end the program, which must exit with status 0.
    session.SendKeys({"F10", "Right", "Right", "Right", "Right", "Right", "Enter"});
    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.ExitStatus(), 0);

    // The database is in the state folder and the working folder is still empty.
    EXPECT_TRUE(fs::exists(State() / "QRVN.DBZ"));
    EXPECT_TRUE(fs::is_empty(Elsewhere()));
}

}  // namespace
}  // namespace qrvn::testing
