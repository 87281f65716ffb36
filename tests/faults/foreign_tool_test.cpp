// The real programs on a database that other tools and other processes have had their
// hands on: SQL planted in the file with the sqlite3 shell is refused with what was
// found, and a lock that another process holds on the database's files never passes for
// damage: QRVS searches through it, or says the table is in use and who holds it, in
// bounded time; QRVNGEN names the programs holding the table it may not rebuild.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/faults/shipped_files.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Another process of this test: runs hold (which takes something and keeps it), writes
// one byte, and waits until the object goes.
class Holder {
public:
    explicit Holder(const std::function<bool()>& hold) {
        int toParent[2];
        int toChild[2];
        if (::pipe2(toParent, O_CLOEXEC) != 0 || ::pipe2(toChild, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            char byte = 1;
            if (!hold() || ::write(toParent[1], &byte, 1) != 1) ::_exit(1);
            if (::read(toChild[0], &byte, 1) < 0) ::_exit(1);
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        from_ = toParent[0];
        to_ = toChild[1];
        char byte = 0;
        holding_ = ::read(from_, &byte, 1) == 1;
    }
    ~Holder() {
        ::close(to_);  // the child reads the end and goes
        ::close(from_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool Holding() const { return holding_; }
    // "fault_tests (process 4242, user root)", as the programs name this holder.
    std::string Named() const {
        const passwd* user = ::getpwuid(::getuid());
        return "fault_tests (process " + std::to_string(pid_) + ", user " +
               (user != nullptr ? std::string(user->pw_name) : std::to_string(::getuid())) + ")";
    }

private:
    pid_t pid_ = -1;
    int from_ = -1;
    int to_ = -1;
    bool holding_ = false;
};

const std::vector<std::string> Rows = {"49085|MI|SAINT JOSEPH|269", "49011|MI|ATHENS|269", "10001|NY|NEW YORK|212"};

class ForeignTool : public ::testing::Test {
protected:
    ForeignTool() {
        CopyProgram("QRVS", dir.Path());
        MakeZipDatabase(Database(), Rows);
    }
    void TearDown() override { CloseAll(); }
    fs::path Database() const { return dir / DatabaseFileName; }
    std::string Beside(const char* suffix) const { return Database().string() + suffix; }
    ProcessResult Qrvs(const std::string& search) { return RunProcess(dir / "QRVS", {search}, dir.Path(), "", 60s); }
    // What a program says of the database: its name, the database's path, the message.
    std::string Said(const std::string& program, const std::string& message) const {
        return program + ": " + fs::canonical(Database()).string() + ": " + message + "\n";
    }

    ScratchDir dir;
};

struct PlantCase {
    const char* name;
    const char* sql;
    const char* found;
};
void PrintTo(const PlantCase& c, std::ostream* out) { *out << c.name; }

class PlantedSql : public ForeignTool, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantedSql, QrvsRefusesTheFileSayingWhatItFound) {
    const fs::path shell = "/usr/bin/sqlite3";
    if (!fs::exists(shell)) {
        if (InCi()) FAIL() << "the sqlite3 shell is not installed (scripts/install-deps.sh installs it)";
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    }
    {
        // Held open by a program of the store while the shell plants its SQL, so that the
        // store's own close writes it into the file with the pages' checksums: the file
        // then differs from the store's in its schema alone.
        OpenTable(Database().string(), ZipTableName, 1, ZipTableDescriptor());
        ASSERT_EQ(RecordCount(1), Rows.size());
        const ProcessResult planted = RunProcess(shell, {Database().string(), GetParam().sql}, dir.Path());
        ASSERT_EQ(planted.exitCode, 0) << planted.err;
        CloseAll();
    }
    const ProcessResult searched = Qrvs("Athens, MI");
    EXPECT_EQ(searched.err, Said("qrvs", std::string("Database needs repair: the file holds ") + GetParam().found +
                                             ", which the store did not make"));
    EXPECT_EQ(searched.exitCode, 1);
    EXPECT_EQ(searched.out.find("ATHENS"), std::string::npos) << searched.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedSql,
    ::testing::Values(
        PlantCase{"TriggerOnEdits",
                  "CREATE TRIGGER planted BEFORE UPDATE ON QorvInfo BEGIN DELETE FROM QorvInfo; END",
                  "trigger \"planted\""},
        PlantCase{"ViewInPlaceOfNothing", "CREATE VIEW planted AS SELECT * FROM QorvInfo WHERE State <> 'MI'",
                  "view \"planted\""},
        PlantCase{"IndexThatRefusesEdits", "CREATE UNIQUE INDEX planted ON QorvInfo (ZipCode, State)",
                  "index \"planted\""}),
    ::testing::PrintToStringParamName());

// A lock an outsider (a user who may only read the files) takes, and what QRVS gives
// while the outsider holds it.
struct LockCase {
    const char* name;
    std::function<bool(const std::string& database)> take;
    bool searches;  // QRVS lists the rows; otherwise it says the table is in use, naming the holder
};
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

bool Flocked(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags);
    return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
}

// A POSIX read lock on one byte of path, as anyone who may read it may take.
bool ReadLocked(const std::string& path, off_t at) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
}

class OutsidersLock : public ForeignTool, public ::testing::WithParamInterface<LockCase> {};

TEST_P(OutsidersLock, QrvsSearchesOrSaysTheTableIsInUseNeverNeedsRepair) {
    const std::string database = Database().string();
    const Holder outsider([&] { return GetParam().take(database); });
    ASSERT_TRUE(outsider.Holding());
    const auto start = Clock::now();
    const ProcessResult searched = Qrvs("Athens, MI");
    EXPECT_LT(Clock::now() - start, 40s);
    if (GetParam().searches) {
        EXPECT_NE(searched.out.find("ATHENS"), std::string::npos) << searched.out << searched.err;
        EXPECT_EQ(searched.err, "");
        EXPECT_EQ(searched.exitCode, 0);
    } else {
        EXPECT_EQ(searched.err,
                  Said("qrvs", "Database in use by another program: the table is locked by " + outsider.Named()));
        EXPECT_EQ(searched.exitCode, 1);
    }
}

// The shared index's locks: the writers' at byte 120 (which SQLite's recovery of the
// index, by the first program to open the file, needs), the first opener's at 128.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutsidersLock,
    ::testing::Values(
        LockCase{"FlockOnTheDatabase", [](const std::string& db) { return Flocked(db, O_RDONLY); }, true},
        LockCase{"FlockOnItsFolder",
                 [](const std::string& db) { return Flocked(fs::path(db).parent_path().string(), O_RDONLY); }, true},
        LockCase{"ReadLockOnTheFirstOpenersByte", [](const std::string& db) { return ReadLocked(db + "-shm", 128); },
                 true},
        LockCase{"ReadLockOnTheWritersByte", [](const std::string& db) { return ReadLocked(db + "-shm", 120); },
                 false}),
    ::testing::PrintToStringParamName());

TEST_F(ForeignTool, QrvngenNamesTheProgramHoldingTheTableItMayNotRebuildAndNoOutsider) {
    CopyGenerator(dir.Path());
    const std::string database = Database().string();
    const Holder outsider([&] { return Flocked(database, O_RDONLY); });
    ASSERT_TRUE(outsider.Holding());
    const Holder editor([&] {
        OpenTable(database, ZipTableName, 1, ZipTableDescriptor());
        return true;
    });
    ASSERT_TRUE(editor.Holding());
    const ProcessResult rebuilt = RunProcess(dir / "QRVNGEN", {}, dir.Path(), "YES\n", 60s);
    EXPECT_EQ(rebuilt.exitCode, 1);
    // The generator names the database as it opens it: in its own folder.
    EXPECT_EQ(rebuilt.err, std::string("qrvngen: ") + DatabaseFileName +
                               ": Database in use by another program: the table is locked by " + editor.Named() + "\n");
}

}  // namespace
}  // namespace qrvn::testing
