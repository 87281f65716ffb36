// The Debian package, built with cpack and installed into this very system, then used
// by real users made for the test: members of the group quorvane, who edit, and an
// outsider, who only searches. The tests share one installation and run in the order
// written; the last one purges the package.
//
// They change the machine, so they run only when CI asks for them (QRVN_CI=1) and need
// root there; elsewhere they are skipped. Runs take turns (a lock file) and wait for
// other users of the package database. A package left over from an interrupted run is
// purged first; the users, and the group quorvane when the test brought it, are removed
// at the end.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/package/source_rows.h"
#include "tests/faults/qrvn_driver.h"
#include "tests/package/system_users.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path Programs = "/usr/lib/quorvane";
const fs::path Data = "/usr/share/quorvane";
const fs::path State = "/var/lib/quorvane";
const fs::path Settings = "/etc/quorvane";
const fs::path Database = State / "QRVN.DBZ";

// apt-get waits while another program holds the package database.
const std::string Apt = "apt-get -y -q -o DPkg::Lock::Timeout=600 ";

ProcessResult Purge() {
    return RootShell("if dpkg-query -W quorvane >/dev/null 2>&1; then " + Apt + "purge quorvane; fi");
}

ProcessResult Install(const fs::path& package) {
    return RootShell(Apt + "install --no-install-recommends --reinstall " + package.string());
}

// Holds the lock that lets one run of these tests at a time change the system.
class TurnLock {
public:
    TurnLock() : fd_(open((fs::temp_directory_path() / "qrvn-package-test.lock").c_str(), O_RDWR | O_CREAT, 0600)) {
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~TurnLock() {
        if (fd_ >= 0) close(fd_);
    }
    TurnLock(const TurnLock&) = delete;
    TurnLock& operator=(const TurnLock&) = delete;

private:
    int fd_;
};

// Builds the package from the build folder into folder, with version when given; its
// path, or empty with the reason in failure.
fs::path BuildPackage(const fs::path& folder, const std::string& version, std::string& failure) {
    std::vector<std::string> args = {"-G", "DEB", "-B", folder.string()};
    if (!version.empty()) args.insert(args.end(), {"-D", "CPACK_PACKAGE_VERSION=" + version});
    const ProcessResult built = RunProcess(QRVN_CPACK_COMMAND, args, QRVN_BUILD_DIR, "", 10min);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".deb") return entry.path();
    }
    failure = "cpack made no package: " + built.out + built.err;
    return {};
}

// One installation for all the tests, with its users.
struct Installation {
    TurnLock turn;
    bool groupExisted = getgrnam("quorvane") != nullptr;
    ScratchDir packages;
    fs::path package;
    std::unique_ptr<SystemUser> member, otherMember, outsider;
    std::string failure;  // why the installation could not be made

    Installation() {
        if (const ProcessResult purged = Purge(); purged.exitCode != 0) {
            failure = "purging a left-over package failed: " + purged.err;
            return;
        }
        package = BuildPackage(packages.Path(), "", failure);
        if (package.empty()) return;
        if (const ProcessResult installed = Install(package); installed.exitCode != 0) {
            failure = "apt-get install failed: " + installed.out + installed.err;
            return;
        }
        member = std::make_unique<SystemUser>("qrvn-test-member", "quorvane");
        otherMember = std::make_unique<SystemUser>("qrvn-test-member2", "quorvane");
        outsider = std::make_unique<SystemUser>("qrvn-test-outsider", "");
        for (const auto* user : {member.get(), otherMember.get(), outsider.get()}) {
            if (!user->Created()) failure = "useradd " + user->Name() + " failed";
        }
    }
    ~Installation() {
        member.reset();
        otherMember.reset();
        outsider.reset();
        Purge();
        if (!groupExisted) RootShell("groupdel quorvane");
    }
};

class DebianPackageTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (!InCi()) {
            std::printf("DebianPackage skipped: it installs into this system; it runs when CI asks (QRVN_CI=1)\n");
            return;
        }
        if (geteuid() == 0) installation = std::make_unique<Installation>();
    }
    static void TearDownTestSuite() { installation.reset(); }

protected:
    void SetUp() override {
        if (!InCi()) GTEST_SKIP() << "installs into this system: runs when CI asks for it (QRVN_CI=1)";
        QRVN_SKIP_UNLESS_ROOT("installs the Debian package into this system and makes users");
        ASSERT_TRUE(installation->failure.empty()) << installation->failure;
    }

    const SystemUser& Member() const { return *installation->member; }
    const SystemUser& OtherMember() const { return *installation->otherMember; }
    const SystemUser& Outsider() const { return *installation->outsider; }
    const fs::path& Package() const { return installation->package; }

    static std::unique_ptr<Installation> installation;
};

std::unique_ptr<Installation> DebianPackageTest::installation;

std::string Field(const fs::path& package, const std::string& name) {
    return RunProcess("/usr/bin/dpkg-deb", {"--field", package.string(), name}, "/").out;
}

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Owned {
    uid_t owner;
    gid_t group;
    mode_t mode;  // permission bits with set-group-id and sticky
};

Owned OwnerOf(const fs::path& path) {
    struct stat seen {};
    if (lstat(path.c_str(), &seen) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1), 0};
    return {seen.st_uid, seen.st_gid, static_cast<mode_t>(seen.st_mode & 07777)};
}

gid_t GroupId() {
    const struct group* shared = getgrnam("quorvane");
    return shared == nullptr ? static_cast<gid_t>(-1) : shared->gr_gid;
}

void ExpectOwned(const fs::path& path, gid_t group, mode_t mode) {
    const Owned owned = OwnerOf(path);
    EXPECT_EQ(owned.owner, 0u) << path;
    EXPECT_EQ(owned.group, group) << path;
    EXPECT_EQ(owned.mode, mode) << path << std::oct << " mode 0" << owned.mode;
}

// The files of the state folder: the database and its side files the group's to write
// and everyone's to read; the lock file the group's alone.
void ExpectStateFilesOwned() {
    for (const auto& file : fs::directory_iterator(State)) {
        ExpectOwned(file.path(), GroupId(), file.path().filename() == "QRVN.DBZ-lock" ? 0660 : 0664);
    }
}

// Every file, folder and link of the package's places with its owner, mode, link target
// and contents: what a user must not be able to change.
std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> seen;
    const auto note = [&seen](const fs::path& path) {
        const Owned owned = OwnerOf(path);
        std::string what = std::to_string(owned.owner) + ":" + std::to_string(owned.group) + " " +
                           std::to_string(owned.mode) + " ";
        if (fs::is_symlink(path)) {
            what += "-> " + fs::read_symlink(path).string();
        } else if (fs::is_regular_file(path)) {
            what += FileText(path);
        }
        seen[path.string()] = what;
    };
    for (const fs::path& folder : {Programs, Data, State, Settings}) {
        note(folder);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) note(entry.path());
    }
    for (const char* command : {"qrvn", "qrvs", "qrvngen"}) note(fs::path("/usr/bin") / command);
    return seen;
}


// Lines of QRVS's plain output that list a row of city in state.
std::vector<std::string> ListedRows(const ProcessResult& listed, const std::string& city, const std::string& state) {
    std::vector<std::string> rows;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(state + "  " + city, 0) == 0) rows.push_back(line);
    }
    return rows;
}

// QRVN on a terminal run by user, in a folder of its own.
class UsersWindow {
public:
    explicit UsersWindow(const SystemUser& user) : driver_(folder_.Path(), user.CommandLine("qrvn")) {
        fs::permissions(folder_.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    }
    QrvnDriver& operator*() { return driver_; }
    QrvnDriver* operator->() { return &driver_; }

private:
    ScratchDir folder_;
    QrvnDriver driver_;
};

TEST_F(DebianPackageTest, LintianFindsNothingToSay) {
    // Root is told it should not run lintian; no other line may come.
    const ProcessResult checked = RunProcess("/usr/bin/lintian", {"--tag-display-limit", "0", Package().string()}, "/",
                                             "", 10min);
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out, "") << checked.err;
}

TEST_F(DebianPackageTest, LaysOutItsFilesForManyUsers) {
    EXPECT_NE(Field(Package(), "Depends").find("libncursesw6"), std::string::npos) << Field(Package(), "Depends");
    EXPECT_NE(Field(Package(), "Recommends").find("cups-client"), std::string::npos);

    for (const fs::path& folder : {Programs, Data, Settings}) ExpectOwned(folder, 0, 0755);
    for (const char* program : {"QRVN", "QRVS", "QRVNGEN"}) {
        ExpectOwned(Programs / program, 0, 0755);
        std::string command = program;
        for (char& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(fs::read_symlink(fs::path("/usr/bin") / command), fs::path("../lib/quorvane") / program);
    }
    ExpectOwned(Programs / "quorvane.layout", 0, 0644);
    const std::string layout = FileText(Programs / "quorvane.layout");
    for (const char* line : {"state=/var/lib/quorvane\n", "data=../../share/quorvane\n",
                             "settings=/etc/quorvane/quorvane.conf\n"}) {
        EXPECT_NE(layout.find(line), std::string::npos) << line << " in " << layout;
    }
    for (int number = 1; number <= 5; ++number) ExpectOwned(Data / ("QRVN" + std::to_string(number) + ".DAT"), 0, 0644);

    // Root and the group own the state folder; only root adds or removes files in it.
    // The database, built when the package was installed, and the files beside it are
    // the group's to write.
    ExpectOwned(State, GroupId(), 02755);
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(Database))) << "the database is built when installed";
    ExpectStateFilesOwned();
}

// Each attempt, run as a member of quorvane, must fail and change nothing.
TEST_F(DebianPackageTest, AMemberCannotReplaceAddOrRenameWhatOthersRunOrRead) {
    const std::map<std::string, std::string> before = Snapshot();
    const std::string attempts[] = {
        "cp /bin/sh /usr/lib/quorvane/QRVS",
        "mv /usr/lib/quorvane/QRVN /usr/lib/quorvane/QRVN.old",
        "ln -s /bin/sh /usr/lib/quorvane/lp",
        "echo state=/tmp >> /usr/lib/quorvane/quorvane.layout",
        "mv /usr/lib/quorvane/quorvane.layout /tmp/quorvane.layout",
        "ln -sfn /bin/sh /usr/bin/qrvs",
        "echo 99999 >> /usr/share/quorvane/QRVN1.DAT",
        "mv /usr/share/quorvane/QRVN2.DAT /usr/share/quorvane/QRVN2.old",
        "touch /usr/share/quorvane/QRVN6.DAT",
        "echo 'host=evil' > /etc/quorvane/quorvane.conf",
        "touch /var/lib/quorvane/planted",
        "mv /var/lib/quorvane/QRVN.DBZ /var/lib/quorvane/QRVN.old",
        "rm /var/lib/quorvane/QRVN.DBZ",
        "ln -s /etc/shadow /var/lib/quorvane/QRVN.DBZ-journal",
        "chmod 0666 /var/lib/quorvane/QRVN.DBZ",
        "chmod 0777 /var/lib/quorvane",
    };
    for (const std::string& attempt : attempts) {
        const ProcessResult tried = Member().Shell(attempt);
        EXPECT_NE(tried.exitCode, 0) << attempt << " succeeded";
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(DebianPackageTest, AnOutsiderSearchesRightAfterInstallCreatingNothing) {
    const std::map<std::string, std::string> before = Snapshot();
    ExpectQrvsListing(Outsider().Run({"qrvs", "Athens,", "MI"}), "ATHENS", "MI");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(DebianPackageTest, AMembersEditIsSeenAtOnceByAnotherMemberAndByAnOutsider) {
    UsersWindow window(Member());
    ASSERT_TRUE(window->Started()) << window->Screen();
    const TypedRow row{"QUORVANE EDIT", "QV", "99991", "999"};
    ASSERT_TRUE(window->ClearAndType(row)) << window->Screen();
    window->Add();
    ASSERT_TRUE(window->ShownCount().has_value()) << window->Screen();
    window->CloseBox();
    // The window is still open: the others read what it wrote.
    for (const SystemUser* reader : {&OtherMember(), &Outsider()}) {
        const ProcessResult listed = reader->Run({"qrvs", "QUORVANE EDIT,", "QV"});
        EXPECT_EQ(ListedRows(listed, "QUORVANE EDIT", "QV").size(), 1u) << reader->Name() << ": " << listed.out;
    }
}

TEST_F(DebianPackageTest, AnOutsidersEditIsRefusedAndTheWindowGoesOn) {
    UsersWindow window(Outsider());
    ASSERT_TRUE(window->Started()) << window->Screen();
    const std::optional<long> count = window->ShownCount();
    window->CloseBox();
    const TypedRow row{"OUTSIDER EDIT", "QV", "99992", "999"};
    ASSERT_TRUE(window->ClearAndType(row)) << window->Screen();
    window->Add();
    ASSERT_TRUE(window->WaitFor("Bad file mode")) << window->Screen();
    window->CloseBox();
    EXPECT_TRUE(window->WaitFor("OUTSIDER EDIT")) << "the typed row stays on the window";
    EXPECT_TRUE(window->StatusEmpty()) << window->Screen();
    EXPECT_EQ(window->ShownCount(), count) << window->Screen();
    EXPECT_TRUE(ListedRows(RootShell("qrvs OUTSIDER EDIT, QV"), "OUTSIDER EDIT", "QV").empty());
}

// An outsider may read every file of the database but its lock file: the locks the
// outsider takes meanwhile on the database and its folder hold the member's window up
// in nothing, and the generator's refusal names the window, not the outsider.
// The shipped rows are the administrator's: a member, who edits the table, may not bring
// new ones in (nor rebuild it); nothing changes.
TEST_F(DebianPackageTest, AMembersUpdateIsRefusedAndChangesNothing) {
    const std::string before = FileText(Database);
    const ProcessResult updated = Member().Run({"qrvngen", "--update"});
    EXPECT_EQ(updated.exitCode, 1);
    EXPECT_NE(updated.err.find(": Bad file mode: only a user who may rebuild the database updates it"), std::string::npos)
        << updated.err;
    EXPECT_EQ(updated.out, "");
    EXPECT_TRUE(FileText(Database) == before) << "the database changed";
}

TEST_F(DebianPackageTest, TheGeneratorRefusesWhileAWindowIsOpenAndTheWindowsEditsSurvive) {
    EXPECT_NE(Outsider().Shell("flock -n /var/lib/quorvane/QRVN.DBZ-lock true").exitCode, 0);
    std::vector<std::string> outsidersLocks;
    for (const char* target : {"/var/lib/quorvane/QRVN.DBZ", "/var/lib/quorvane"}) {
        const ProcessResult started =
            Outsider().Shell(std::string("flock -x ") + target + " sleep 120 </dev/null >/dev/null 2>&1 & echo $!");
        ASSERT_EQ(started.exitCode, 0) << started.err;
        outsidersLocks.push_back(started.out.substr(0, started.out.find('\n')));
    }
    UsersWindow window(Member());
    ASSERT_TRUE(window->Started()) << window->Screen();
    ASSERT_TRUE(window->ClearAndType({"BEFORE REBUILD", "QV", "99993", "999"})) << window->Screen();
    window->Add();
    ASSERT_TRUE(window->ShownCount().has_value()) << window->Screen();
    window->CloseBox();

    const ProcessResult rebuilt = RootShell("qrvngen", "YES\n");
    for (const std::string& pid : outsidersLocks) RootShell("kill " + pid);
    EXPECT_EQ(rebuilt.exitCode, 1);
    EXPECT_NE(rebuilt.err.find("Database in use by another program: the table is locked by "), std::string::npos)
        << rebuilt.err;
    EXPECT_NE(rebuilt.err.find("user " + Member().Name() + ")"), std::string::npos) << rebuilt.err;
    EXPECT_EQ(rebuilt.err.find(Outsider().Name()), std::string::npos) << rebuilt.err;

    // The window goes on writing to the database that everyone reads.
    ASSERT_TRUE(window->ClearAndType({"AFTER REBUILD", "QV", "99994", "999"})) << window->Screen();
    window->Add();
    ASSERT_TRUE(window->ShownCount().has_value()) << window->Screen();
    window->CloseBox();
    for (const char* city : {"BEFORE REBUILD", "AFTER REBUILD"}) {
        const ProcessResult listed = Outsider().Run({"qrvs", std::string(city) + ",", "QV"});
        EXPECT_EQ(ListedRows(listed, city, "QV").size(), 1u) << city << ": " << listed.out;
    }
}

// A row that holds control characters (put there by a program other than Quorvane's
// ways in, which refuse them), and a search text that holds them: QRVS writes them as
// visible escapes (or refuses the text), through a pipe and on a terminal, where they
// change neither the screen nor its title.
TEST_F(DebianPackageTest, QrvsWritesNoControlByteFromAHostileRowOrArgument) {
    OpenTable(Database.string(), ZipTableName, 1, ZipTableDescriptor());
    InsertRecord(1, RecordOf("99995|QV|HOSTILE \x1B]0;pwned\x07\x9B" "2J\x7F|999").Bytes());
    CloseAll();
    const auto controlBytes = [](const std::string& text) {
        std::string found;
        for (const char c : text) {
            const auto code = static_cast<unsigned char>(c);
            if ((code < 0x20 && c != '\n') || code >= 0x7F) found += c;
        }
        return found;
    };
    const std::string hostileArgument = "HOSTILE \x1B]0;pwned\x07\x1B[2J\x9B" "2J,";
    for (const char* locale : {"LANG=C", "LANG=C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const ProcessResult row = Outsider().Run({"env", locale, "qrvs", "HOSTILE,", "QV"});
        EXPECT_EQ(controlBytes(row.out + row.err), "") << row.out << row.err;
        EXPECT_NE(row.out.find("HOSTILE \\x1B]0;pwned\\x07"), std::string::npos) << row.out;
        const ProcessResult argument = Outsider().Run({"env", locale, "qrvs", hostileArgument, "QV"});
        EXPECT_EQ(controlBytes(argument.out + argument.err), "") << argument.out << argument.err;
    }

    TmuxSession terminal(Outsider().CommandLine("qrvs \"$(printf 'HOSTILE \\033]0;pwned\\007,')\" QV"), "/");
    ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
    const std::string screen = terminal.ScreenText();
    EXPECT_EQ(screen.rfind("Quorvane Quick Search", 0), 0u) << "the screen was cleared after the header:\n" << screen;
    EXPECT_NE(screen.find("HOSTILE \\x1B]0;PWNED\\x07, QV"), std::string::npos) << screen;
    EXPECT_NE(screen.find("QV  HOSTILE \\x1B]0;pwned\\x07"), std::string::npos) << screen;
    EXPECT_NE(terminal.Title(), "pwned");
}

// Names a program opens in the state folder, made symbolic links to a file that anyone
// may write: no program writes through them. Root alone could plant them there.
TEST_F(DebianPackageTest, SymbolicLinksPlantedInTheStateFolderRedirectNothing) {
    ScratchDir elsewhere;
    fs::permissions(elsewhere.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    const fs::path victim = elsewhere / "victim";
    std::ofstream(victim) << "untouched\n";
    fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    const auto plant = [&victim](const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            fs::remove(State / name);
            fs::create_symlink(victim, State / name);
        }
    };

    // Beside the database: the readers and the window refuse to open it, each with the
    // store's message.
    plant({"QRVN.DBZ-wal", "QRVN.DBZ-shm", "QRVN.DBZ-journal"});
    const ProcessResult searched = Outsider().Run({"qrvs", "Athens,", "MI"});
    EXPECT_EQ(searched.exitCode, 1);
    EXPECT_NE(searched.err, "");
    {
        TmuxSession window(Member().CommandLine("qrvn"), "/");
        ASSERT_TRUE(window.WaitForExit()) << window.ScreenText();
        EXPECT_EQ(window.ExitStatus(), 1) << window.ScreenText();
    }
    // Root's rebuild puts files of its own in place of the links.
    EXPECT_EQ(RootShell("qrvngen", "YES\n").exitCode, 0);

    // At the database's own name: the programs find no database.
    plant({"QRVN.DBZ", "QRVN.DBZ-wal", "QRVN.DBZ-shm", "QRVN.DBZ-journal"});
    EXPECT_NE(Outsider().Run({"qrvs", "Athens,", "MI"}).out.find(Database.string() + " can not be located."),
              std::string::npos);
    EXPECT_EQ(RootShell("qrvngen", "YES\n").exitCode, 0);

    EXPECT_EQ(FileText(victim), "untouched\n");
    ExpectStateFilesOwned();
    ExpectQrvsListing(Outsider().Run({"qrvs", "Athens,", "MI"}), "ATHENS", "MI");
}

// With the programs set to use a database server, a reinstall (which configures the
// package as an upgrade does) reaches no server (a listening socket stands for one) and
// says what to run instead.
TEST_F(DebianPackageTest, AReinstallWithAServerSettingLeavesTheServerAndSaysWhatToRun) {
    ScratchDir socketFolder;
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (socketFolder / ".s.PGSQL.5999").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 4), 0);
    std::ofstream(Settings / "quorvane.conf")
        << "database=host=" << socketFolder.Path().string() << " port=5999 dbname=quorvane\n";

    const ProcessResult reinstalled = Install(Package());
    fs::remove(Settings / "quorvane.conf");
    EXPECT_EQ(reinstalled.exitCode, 0) << reinstalled.out << reinstalled.err;
    EXPECT_NE(reinstalled.out.find("database server that the programs are set to use is left as it is"),
              std::string::npos) << reinstalled.out;
    EXPECT_NE(reinstalled.out.find("    qrvngen --update"), std::string::npos) << reinstalled.out;
    EXPECT_LT(accept(server, nullptr, nullptr), 0) << "the package reached the server";
    close(server);
    ExpectQrvsListing(Outsider().Run({"qrvs", "Athens,", "MI"}), "ATHENS", "MI");
}

// The newer version's package: this build's, its import files made from the shipped
// source text with changes (the lines of changes replace those of the same zip code,
// or come last when no line has it). Empty, with the reason in failure, when it cannot
// be made.
fs::path NewerPackage(const fs::path& folder, const std::vector<std::string>& changes, std::string& failure) {
    const fs::path built = BuildPackage(folder, "1.0+upgrade", failure);
    if (built.empty()) return {};
    std::ifstream in(fs::path(QRVN_SOURCE_DIR) / "data/us-zipcodes.txt");
    std::ofstream source(folder / "us-zipcodes.txt");
    std::vector<std::string> added = changes;
    for (std::string line; std::getline(in, line);) {
        const auto changed = std::find_if(added.begin(), added.end(), [&line](const std::string& change) {
            return change.substr(0, change.find('|')) == line.substr(0, line.find('|'));
        });
        if (changed == added.end()) {
            source << line << "\n";
        } else {
            source << *changed << "\n";
            added.erase(changed);
        }
    }
    for (const std::string& line : added) source << line << "\n";
    source.close();
    const std::string tree = (folder / "tree").string();
    const std::string data = tree + Data.string();
    const ProcessResult repacked = RootShell(
        "set -e; dpkg-deb -R " + built.string() + " " + tree + "; " + (ProgramDir() / "qrvn-make-import").string() +
        " " + (folder / "us-zipcodes.txt").string() + " " + data + "; cd " + tree +
        "; find usr -type f | sort | xargs md5sum > DEBIAN/md5sums; cd /; dpkg-deb -b " + tree + " " +
        (folder / "newer.deb").string());
    if (repacked.exitCode != 0) {
        failure = "repacking failed: " + repacked.out + repacked.err;
        return {};
    }
    return folder / "newer.deb";
}

// The rows of the (five-digit) zip code, as QRVS's lookup lists them in CSV.
std::string RowOfZip(const std::string& zipCode) { return RootShell("qrvs --zip " + zipCode + " --format=csv").out; }

// The upgrade brings the newer version's rows with "qrvngen --update", never a rebuild:
// every edit stays.
TEST_F(DebianPackageTest, AnUpgradeBringsTheNewShippedRowsAndKeepsEveryEdit) {
    // Edits since the install: a row added, and a shipped row corrected that the newer
    // version changes too.
    OpenTable(Database.string(), ZipTableName, 1, ZipTableDescriptor());
    InsertRecord(1, RecordOf("99990|QV|QUORVANE UPGRADE|999").Bytes());
    SetIndex(1, "ZIP");
    SeekGreaterOrEqual(1, {"01011"});
    UpdateRecord(1, RecordOf("01011|MA|CHESTER CENTER|413").Bytes());
    CloseAll();
    // As a database kept from a release before lock files: the upgrade makes its lock
    // file, which the members may not make themselves.
    fs::remove(State / "QRVN.DBZ-lock");

    ScratchDir newer;
    fs::permissions(newer.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    std::string failure;
    const fs::path package = NewerPackage(
        newer.Path(), {"01011|MA|CHESTER|998", "01013|MA|CHICOPEE FALLS|413", "99989|QV|QUORVANE SHIPPED|998"}, failure);
    ASSERT_FALSE(package.empty()) << failure;
    const ProcessResult upgraded = Install(package);
    ASSERT_EQ(upgraded.exitCode, 0) << upgraded.out << upgraded.err;
    EXPECT_EQ(RootShell("dpkg-query -W -f '${Version}' quorvane").out, "1.0+upgrade");
    EXPECT_TRUE(fs::exists(State / "QRVN.DBZ-lock"));
    ExpectStateFilesOwned();

    // Every edit stays; the files keep their owner, group and mode.
    EXPECT_NE(RowOfZip("99990").find("QUORVANE UPGRADE"), std::string::npos);
    EXPECT_NE(RowOfZip("01011").find("CHESTER CENTER"), std::string::npos);
    ExpectStateFilesOwned();
    // The maintainer scripts' output comes through apt's standard output.
    EXPECT_EQ(upgraded.out.find("quorvane: the update of " + Database.string() + " failed"), std::string::npos)
        << upgraded.out;
    // The shipped changes arrived, but the one to the corrected row, which is listed.
    EXPECT_NE(RowOfZip("99989").find("QUORVANE SHIPPED"), std::string::npos) << upgraded.out;
    EXPECT_NE(RowOfZip("01013").find("CHICOPEE FALLS"), std::string::npos);
    EXPECT_NE(upgraded.out.find("01011"), std::string::npos) << "the conflict is listed:\n" << upgraded.out;
}

// Last: purging removes every file and folder of the package, the database and what
// root added beside it included.
TEST_F(DebianPackageTest, PurgeLeavesNoFileAndNoFolder) {
    std::ofstream(State / "added by root") << "x";
    std::ofstream(Settings / "quorvane.conf") << "# a setting\n";
    const ProcessResult purged = Purge();
    ASSERT_EQ(purged.exitCode, 0) << purged.out << purged.err;
    for (const fs::path& gone :
         {Programs, Data, State, Settings, fs::path("/usr/share/doc/quorvane"), fs::path("/usr/bin/qrvn"),
          fs::path("/usr/bin/qrvs"), fs::path("/usr/bin/qrvngen"), fs::path("/usr/share/man/man1/qrvn.1.gz")}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
    }
    EXPECT_NE(RootShell("dpkg-statoverride --list " + State.string()).exitCode, 0);
}

}  // namespace
}  // namespace qrvn::testing
