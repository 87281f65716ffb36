// A store file in the hands of other tools and other users: objects planted in its
// schema with the stock sqlite3 shell are refused with what was found and never run, and
// locks that another process takes on the database's files (as anyone who may read them
// can) never pass for damage: the store's own work goes on, or fails with the in-use
// message and the process that holds the lock, in bounded time.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The name of this process's user.
std::string UserName() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? entry->pw_name : std::to_string(::getuid());
}

class ForeignTools : public ZipTableTest {
protected:
    // Runs the stock sqlite3 shell on the database, opened for writing as a user's tool
    // would open it.
    ProcessResult Shell(const std::string& sql) {
        const fs::path shell = InstalledProgram("sqlite3");
        if (shell.empty()) return {127, "", "the sqlite3 shell is not installed"};
        return RunProcess(shell, {File().string(), sql}, File().parent_path());
    }
    void SkipWithoutShell() {
        if (!InstalledProgram("sqlite3").empty()) return;
        if (InCi()) FAIL() << "the sqlite3 shell is not installed (scripts/install-deps.sh installs it)";
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    }
    // Runs sql with the shell while this program has the table open, so that its change
    // stays in the log and this program's close writes it into the file, page checksums
    // and all: the file then differs from the store's in its schema alone.
    void PlantWhileOpen(const std::string& sql) {
        Open({"1|NY|A|1", "2|NY|B|1", "3|NY|C|1"});
        ASSERT_EQ(RecordCount(kHandle), 3u);
        const ProcessResult planted = Shell(sql);
        ASSERT_EQ(planted.exitCode, 0) << planted.err;
    }
    std::string OpenFailure() {
        return FailureAndCause([&] { OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor()); });
    }
};

struct PlantCase {
    const char* name;
    const char* sql;
    const char* found;  // the object the cause names
};
void PrintTo(const PlantCase& c, std::ostream* out) { *out << c.name; }

class PlantedInTheSchema : public ForeignTools, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantedInTheSchema, IsRefusedWithWhatWasFound) {
    SkipWithoutShell();
    PlantWhileOpen(GetParam().sql);
    CloseAll();
    EXPECT_EQ(OpenFailure(),
              std::string("Database needs repair: the file holds ") + GetParam().found + ", which the store did not make");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedInTheSchema,
    ::testing::Values(
        PlantCase{"Trigger", "CREATE TRIGGER planted AFTER UPDATE ON QorvInfo BEGIN DELETE FROM QorvInfo; END",
                  "trigger \"planted\""},
        PlantCase{"View", "CREATE VIEW planted AS SELECT ZipCode FROM QorvInfo", "view \"planted\""},
        PlantCase{"Table", "CREATE TABLE planted (x)", "table \"planted\""},
        PlantCase{"TableOfTheStoresShapeWithAConstraint",
                  "CREATE TABLE planted (rowid INTEGER PRIMARY KEY, \"ZipCode\" CHAR(5) CHECK (length(ZipCode) > 0))",
                  "table \"planted\""},
        PlantCase{"ColumnAddedWithADefault", "ALTER TABLE QorvInfo ADD COLUMN planted TEXT DEFAULT 'x'",
                  "table \"QorvInfo\""},
        PlantCase{"Index", "CREATE INDEX planted ON QorvInfo (City)", "index \"planted\""},
        PlantCase{"IndexNamedAsTheStoreNamesThem", "CREATE INDEX \"QorvInfo:PLANTED\" ON QorvInfo (City)",
                  "index \"QorvInfo:PLANTED\""},
        PlantCase{"IndexOfTheStoreMadeAnew",
                  "DROP INDEX \"QorvInfo:ZIP\"; CREATE INDEX \"QorvInfo:ZIP\" ON QorvInfo (ZipCode)",
                  "index \"QorvInfo:ZIP\""},
        PlantCase{"IndexOfTheStoreEditedInTheSchema",
                  "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, 'CREATE INDEX', "
                  "'CREATE UNIQUE INDEX') WHERE name = 'QorvInfo:ZIP'",
                  "index \"QorvInfo:ZIP\""}),
    CaseName());

TEST_F(ForeignTools, EverythingTheStoreMakesIsAccepted) {
    Open({"1|NY|A|1", "2|NY|B|1"});
    CreateIndex(kHandle, "CITY", false, {"City"});
    CreateIndex(kHandle, "ONE ZIP", true, {"ZipCode", "State"});
    // A second table of the store in the same file, of other columns, with an index.
    const TableDescriptor second({{FixedTextType, 12, "Name \"quoted\""}, {FixedTextType, 4, "Code"}});
    OpenTable(File().string(), "Last Import", 2, second);
    CreateIndex(2, "BY NAME", false, {"Name \"quoted\"", "Code"});
    CloseAll();
    EXPECT_EQ(OpenFailure(), "no failure");
    EXPECT_EQ(RecordCount(kHandle), 2u);
}

TEST_F(ForeignTools, ATriggerPlantedWhileTheTableIsOpenNeverFires) {
    SkipWithoutShell();
    PlantWhileOpen("CREATE TRIGGER planted AFTER UPDATE ON QorvInfo BEGIN DELETE FROM QorvInfo; END");
    SetIndex(kHandle, "ZIP");
    MoveFirst(kHandle);
    UpdateRecord(kHandle, RecordOf("1|NY|X|1").Bytes());
    EXPECT_EQ(RecordCount(kHandle), 3u);
    CloseAll();
    EXPECT_EQ(OpenFailure(), "Database needs repair: the file holds trigger \"planted\", which the store did not make");
}

// A lock another process (an outsider: a user who may only read) takes on a file of
// the database, and what the store's programs get meanwhile.
struct LockCase {
    const char* name;
    // Takes the lock in the outsider's process; the descriptor it keeps, or -1.
    std::function<int(const fs::path& file)> take;
    // The failure of an edit, and of an open, while it holds: "no failure" where the
    // lock holds the store up in nothing.
    const char* edit;
    const char* open;
};
// Removing the database (as a rebuild does) is never held up by an outsider's lock.
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

int Flocked(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags);
    return fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? fd : -1;
}

// A POSIX read lock on length bytes at start, as anyone who may read the file may take.
int ReadLocked(const fs::path& path, off_t start, off_t length) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? fd : -1;
}

fs::path Beside(const fs::path& file, const char* suffix) { return file.string() + suffix; }

class OutsidersLock : public ForeignTools, public ::testing::WithParamInterface<LockCase> {
protected:
    // The outsider: takes its lock, says so, and holds it until told to go.
    std::unique_ptr<ChildProcess> StartOutsider() {
        const fs::path file = File();
        return std::make_unique<ChildProcess>([file, take = GetParam().take](const ChildPipes& pipes) {
            if (take(file) < 0) ::_exit(1);
            pipes.Signal();
            pipes.AwaitSignal();
        });
    }
};

// The shared index's locks begin at byte 120: the writer's lock first, and at 128 the
// one that tells the first program to open the file.
constexpr off_t kWriterLock = 120;
constexpr off_t kOpenersLock = 128;
const std::string kEditRefused = "Bad file mode: the table is locked by ";
const std::string kOpenRefused = "Database in use by another program: the table is locked by ";

TEST_P(OutsidersLock, NeverPassesForDamage) {
    MakeZipDatabase(File(), {"1|NY|A|1", "2|NY|B|1"});
    const auto outsider = StartOutsider();
    ASSERT_TRUE(outsider->ReadBytes(1)) << "the outsider could not take its lock";
    const std::string holder = "(process " + std::to_string(outsider->Pid()) + ", user ";

    const auto start = Clock::now();
    std::string opened = FailureAndCause([&] { OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor()); });
    std::string edited = "not tried";
    if (opened == "no failure") {
        edited = FailureAndCause([] {
            SetIndex(kHandle, "ZIP");
            MoveFirst(kHandle);
            UpdateRecord(kHandle, RecordOf("1|NY|X|1").Bytes());
        });
    }
    // Bounded: the 30 seconds a program waits for a lock, and no more.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(40));
    for (std::string* seen : {&opened, &edited}) {
        const std::size_t named = seen->find(holder);
        if (named != std::string::npos) seen->replace(named, std::string::npos, "OUTSIDER");
    }
    EXPECT_EQ(opened, GetParam().open);
    EXPECT_EQ(edited, opened == "no failure" ? std::string(GetParam().edit) : "not tried");
    CloseAll();
    EXPECT_EQ(FailureAndCause([&] { DeleteDatabase(File().string()); }), "no failure");
    EXPECT_FALSE(DatabaseExists(File().string()));
    outsider->Signal();
    EXPECT_TRUE(outsider->Wait());
}

TEST_F(OutsidersLock, OnTheWritersLockMakesAnOpenTablesEditFailWithBadFileModeNamingIt) {
    Open({"1|NY|A|1"});
    SetIndex(kHandle, "ZIP");
    MoveFirst(kHandle);
    const fs::path file = File();
    ChildProcess outsider([file](const ChildPipes& pipes) {
        if (ReadLocked(Beside(file, "-shm"), kWriterLock, 1) < 0) ::_exit(1);
        pipes.Signal();
        pipes.AwaitSignal();
    });
    ASSERT_TRUE(outsider.ReadBytes(1)) << "the outsider could not take its lock";
    const auto start = Clock::now();
    EXPECT_EQ(FailureAndCause([] { UpdateRecord(kHandle, RecordOf("1|NY|X|1").Bytes()); }),
              "Bad file mode: the table is locked by store_tests (process " + std::to_string(outsider.Pid()) +
                  ", user " + UserName() + ")");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(40));
    // Reading goes on, and the edit is done once the lock is gone.
    EXPECT_EQ(Current(kHandle).Get(ZipField::City).substr(0, 1), "A");
    outsider.Signal();
    EXPECT_TRUE(outsider.Wait());
    UpdateRecord(kHandle, RecordOf("1|NY|X|1").Bytes());
    EXPECT_EQ(Current(kHandle).Get(ZipField::City).substr(0, 1), "X");
}

TEST_F(ForeignTools, RemovingWhileAProgramHoldsTheDatabaseNamesIt) {
    MakeZipDatabase(File(), {"1|NY|A|1"});
    const auto other = StartHolder(File().string());
    ASSERT_TRUE(other->ReadBytes(1));
    EXPECT_EQ(FailureAndCause([&] { DeleteDatabase(File().string()); }),
              "Database in use by another program: the table is locked by store_tests (process " +
                  std::to_string(other->Pid()) + ", user " + UserName() + ")");
    other->Signal();
    ASSERT_TRUE(other->ReadBytes(1));
}

TEST_F(ForeignTools, RootGivesTheLockFileOfAnOlderDatabaseToThoseWhoMayWriteIt) {
    QRVN_SKIP_UNLESS_ROOT("gives files to another user");
    MakeZipDatabase(File(), {"1|NY|A|1"});
    const fs::path lockFile = Beside(File(), "-lock");
    fs::remove(lockFile);  // as a database made before lock files were kept
    constexpr uid_t kOwner = 4243;
    constexpr gid_t kGroup = 4244;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        ASSERT_EQ(::chown(Beside(File(), suffix).c_str(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(Beside(File(), suffix).c_str(), 0664), 0);
    }
    OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor());
    CloseAll();
    struct stat made {};
    ASSERT_EQ(::lstat(lockFile.c_str(), &made), 0);
    EXPECT_EQ(made.st_uid, kOwner);
    EXPECT_EQ(made.st_gid, kGroup);
    EXPECT_EQ(made.st_mode & 07777, 0660u);
}

TEST_F(ForeignTools, OnlyThoseWhoMayWriteOpenTheLockFile) {
    QRVN_SKIP_UNLESS_ROOT("becomes another user");
    MakeZipDatabase(File(), {"1|NY|A|1"});
    ASSERT_EQ(::chmod(File().parent_path().c_str(), 0755), 0);
    const fs::path lockFile = Beside(File(), "-lock");
    const std::string outsider = InChild([&] {
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return std::string("setuid");
        std::string seen;
        for (const int flags : {O_RDONLY, O_WRONLY, O_RDWR}) {
            const int fd = ::open(lockFile.c_str(), flags);
            seen += fd < 0 && errno == EACCES ? "refused " : "opened ";
        }
        // The reader reads all the same, holding no lock.
        OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor());
        return seen + std::to_string(RecordCount(kHandle));
    });
    EXPECT_EQ(outsider, "refused refused refused 1");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutsidersLock,
    ::testing::Values(
        LockCase{"FlockOnTheDatabaseFile", [](const fs::path& f) { return Flocked(f, O_RDONLY); }, "no failure",
                 "no failure"},
        LockCase{"FlockOnTheFolder", [](const fs::path& f) { return Flocked(f.parent_path(), O_RDONLY | O_DIRECTORY); },
                 "no failure", "no failure"},
        LockCase{"ReadLockOnTheWholeDatabaseFile", [](const fs::path& f) { return ReadLocked(f, 0, 0); }, "no failure",
                 "no failure"},
        LockCase{"ReadLockOnTheOpenersLockOfTheSharedIndex",
                 [](const fs::path& f) { return ReadLocked(Beside(f, "-shm"), kOpenersLock, 1); }, "no failure",
                 "no failure"},
        LockCase{"ReadLockOnTheWritersLockOfTheSharedIndex",
                 [](const fs::path& f) { return ReadLocked(Beside(f, "-shm"), kWriterLock, 1); }, "",
                 "Database in use by another program: the table is locked by store_tests OUTSIDER"}),
    CaseName());

}  // namespace
}  // namespace qrvn::testing
