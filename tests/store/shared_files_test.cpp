// A database's files shared by programs and users: the modes and group of new files,
// side files made once and kept, readers who may not write, the refusal to remove a
// database in use, writes that would miss the file others read, and symbolic links
// planted at the names the store uses.

#include <gtest/gtest.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;

const char* const kSideSuffixes[] = {"-wal", "-shm"};

struct FileState {
    std::string name;
    std::uintmax_t size;
    std::int64_t modified;  // nanoseconds
    unsigned mode;
    unsigned group;
    bool operator==(const FileState&) const = default;
};

void PrintTo(const FileState& file, std::ostream* out) {
    *out << file.name << " size " << file.size << " mode " << std::oct << file.mode << std::dec << " group "
         << file.group << " modified " << file.modified;
}

// Every entry of folder, never following a link, in name order.
std::vector<FileState> FolderState(const fs::path& folder) {
    std::vector<FileState> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        files.push_back({entry.path().filename().string(), static_cast<std::uintmax_t>(status.st_size),
                         status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec, status.st_mode & 07777u,
                         status.st_gid});
    }
    std::sort(files.begin(), files.end(), [](const FileState& a, const FileState& b) { return a.name < b.name; });
    return files;
}

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : " ") + text;
    return joined;
}

bool IsRoot() { return ::geteuid() == 0; }

class SharedFiles : public ZipTableTest {
protected:
    fs::path Folder() const { return File().parent_path(); }
    fs::path Side(const char* suffix) const { return File().string() + suffix; }
};

TEST_F(SharedFiles, NewFilesAreReadableByAllAndWritableByTheOwnerWhateverTheUmask) {
    const std::string modes = InChild([&] {
        ::umask(077);
        MakeZipDatabase(File(), {"1|NY|A|1"});
        std::string listed;
        for (const FileState& file : FolderState(Folder())) listed += file.name + " " + std::to_string(file.mode) + ";";
        return listed;
    });
    // 0644, and the lock file 0600: only those who may write open it.
    EXPECT_EQ(modes, "QRVN.DBZ 420;QRVN.DBZ-lock 384;QRVN.DBZ-shm 420;QRVN.DBZ-wal 420;");
}

TEST_F(SharedFiles, InASetGroupIdFolderNewFilesTakeTheFoldersGroupAndAreGroupWritable) {
    // As root the folder gets a group of no one's, so that only the folder can give it.
    const gid_t group = IsRoot() ? 4242 : ::getegid();
    ASSERT_EQ(::chown(Folder().c_str(), static_cast<uid_t>(-1), group), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(Folder().c_str(), 02755), 0);
    InChild([&] {
        ::umask(077);
        MakeZipDatabase(File(), {"1|NY|A|1"});
        return std::string();
    });
    const std::vector<FileState> files = FolderState(Folder());
    ASSERT_EQ(files.size(), 4u);
    for (const FileState& file : files) {
        // The lock file is the group's alone: no one else may open it to hold a lock.
        EXPECT_EQ(file.mode, file.name == "QRVN.DBZ-lock" ? 0660u : 0664u) << file.name;
        EXPECT_EQ(file.group, group) << file.name;
    }
}

TEST_F(SharedFiles, SideFilesStayWhenTheLastProgramClosesWithTheLogEmpty) {
    Open({"1|NY|A|1"});
    InsertRecord(kHandle, RecordOf("2|NY|B|1").Bytes());
    CloseAll();
    for (const char* suffix : kSideSuffixes) EXPECT_TRUE(fs::exists(Side(suffix))) << suffix;
    EXPECT_EQ(fs::file_size(Side("-wal")), 0u);
    OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor());
    EXPECT_EQ(RecordCount(kHandle), 2u);
}

TEST_F(SharedFiles, AProgramThatOnlyReadsLeavesTheFileAndItsLogAsItFindsThemAndWritesNothing) {
    MakeZipDatabase(File(), {"1|NY|A|1"});
    const std::string file = File().string();
    // A writer that ends without closing leaves its commit in the log.
    ChildProcess writer([&](const ChildPipes&) {
        OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor());
        InsertRecord(kHandle, RecordOf("2|NY|B|1").Bytes());
        ::_exit(0);
    });
    writer.Wait();
    ASSERT_GT(fs::file_size(Side("-wal")), 0u);
    const std::string fileBytes = ReadWhole(File());
    const std::string logBytes = ReadWhole(Side("-wal"));
    // Alone with the file, it reads the commit and, closing last, leaves the log whole.
    const std::string seen = InChild([&] {
        ReadDatabasesOnly();
        OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor());
        const std::string count = std::to_string(RecordCount(kHandle));
        const std::string written = FailureOf([] { InsertRecord(kHandle, RecordOf("3|NY|C|1").Bytes()); });
        CloseAll();
        return count + " " + written;
    });
    EXPECT_EQ(seen, "2 Bad file mode");
    EXPECT_TRUE(ReadWhole(File()) == fileBytes) << "the file changed";
    EXPECT_TRUE(ReadWhole(Side("-wal")) == logBytes) << "the log changed";
    // The next program that may write cuts the log back as it closes.
    OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor());
    EXPECT_EQ(RecordCount(kHandle), 2u);
    CloseAll();
    EXPECT_EQ(fs::file_size(Side("-wal")), 0u);
}

// Ways to take away a process's right to write the database's folder and files; each
// gives why it could not, or nothing.
struct NoWriteCase {
    const char* name;
    bool needsRoot;
    std::function<std::string(const fs::path& folder)> takeAway;
};
void PrintTo(const NoWriteCase& c, std::ostream* out) { *out << c.name; }

// As root: becomes the user nobody (the folder opened to others first). Otherwise: takes
// the write permission off the folder and its files (RestoreModes puts it back).
std::string BecomeUnableToWrite(const fs::path& folder) {
    if (!IsRoot()) {
        for (const FileState& file : FolderState(folder)) ::chmod((folder / file.name).c_str(), 0444);
        ::chmod(folder.c_str(), 0555);
        return "";
    }
    if (::chmod(folder.c_str(), 0755) != 0) return std::strerror(errno);
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return std::strerror(errno);
    return "";
}

// Mounts the folder again over itself, read-only, in a mount namespace of this process.
std::string MountReadOnly(const fs::path& folder) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        return std::strerror(errno);
    }
    return "";
}

void RestoreModes(const fs::path& folder) {
    ::chmod(folder.c_str(), 0700);
    for (const FileState& file : FolderState(folder)) ::chmod((folder / file.name).c_str(), 0644);
}

// The reader runs in a child process started before this process opens any table (it
// must not inherit an open one), with its handle 2.
class ReaderWhoMayNotWrite : public SharedFiles, public ::testing::WithParamInterface<NoWriteCase> {
protected:
    static constexpr TableHandle kReader = 2;
    void SetUp() override {
        if (!GetParam().needsRoot || IsRoot()) return;
        if (InCi()) FAIL() << "needs root";
        GTEST_SKIP() << "needs root";
    }
    void TearDown() override {
        RestoreModes(Folder());
        SharedFiles::TearDown();
    }
    // Runs work in a child process that may not write the folder; what work gives, or
    // why the child could not be made so.
    std::string WithoutWriting(const std::function<std::string()>& work) {
        return InChild([&] {
            const std::string failure = GetParam().takeAway(Folder());
            return failure.empty() ? work() : "cannot take writing away: " + failure;
        });
    }
};

TEST_P(ReaderWhoMayNotWrite, ReadsAndEachWriteFailsWithBadFileModeChangingNoFile) {
    MakeZipDatabase(File(), {"2|NY|B|1", "1|NY|A|1", "3|NY|C|1"});
    const std::vector<FileState> before = FolderState(Folder());
    const std::string file = File().string();
    const std::string result = WithoutWriting([&] {
        OpenTable(file, ZipTableName, kReader, ZipTableDescriptor());
        SetIndex(kReader, "ZIP");
        std::vector<std::string> seen = {Joined(ZipsForward(kReader))};
        seen.push_back(FailureOf([] { InsertRecord(kReader, RecordOf("4|NY|D|1").Bytes()); }));
        MoveFirst(kReader);
        seen.push_back(FailureOf([] { UpdateRecord(kReader, RecordOf("1|NY|Z|1").Bytes()); }));
        seen.push_back(FailureOf([] { DeleteRecord(kReader); }));
        seen.push_back(FailureOf([] { CreateIndex(kReader, "CITY", false, {"City"}); }));
        seen.push_back(FailureOf([] { DeleteIndex(kReader, "ZIP"); }));
        seen.push_back(Current(kReader).Get(ZipField::City).substr(0, 1));
        seen.push_back(Joined(ZipsForward(kReader)));
        CloseAll();
        std::string joined;
        for (const std::string& text : seen) joined += text + "|";
        return joined;
    });
    EXPECT_EQ(result, "1 2 3|Bad file mode|Bad file mode|Bad file mode|Bad file mode|Bad file mode|A|1 2 3|");
    EXPECT_EQ(FolderState(Folder()), before);
}

TEST_P(ReaderWhoMayNotWrite, SeesAnEditorsEditsAndNeverHoldsTheEditorUp) {
    MakeZipDatabase(File(), {"1|NY|A|1", "2|NY|B|1"});
    const std::string file = File().string();
    ChildProcess reader([&](const ChildPipes& pipes) {
        std::string seen = GetParam().takeAway(Folder());
        pipes.AwaitSignal();  // the editor has the file open
        if (seen.empty()) {
            OpenTable(file, ZipTableName, kReader, ZipTableDescriptor());
            HoldSnapshot(kReader);  // as QRVS holds one listing while it waits for a key
            SetIndex(kReader, "ZIP");
            MoveFirst(kReader);
            seen = Current(kReader).Get(ZipField::City).substr(0, 1);
            pipes.Signal();
            pipes.AwaitSignal();  // the editor has edited
            MoveNext(kReader);
            seen.append(Current(kReader).Get(ZipField::City).substr(0, 1)).append(std::to_string(RecordCount(kReader)));
            CloseAll();
            OpenTable(file, ZipTableName, kReader, ZipTableDescriptor());
            SetIndex(kReader, "ZIP");
            seen.append(" ").append(Joined(ZipsForward(kReader)));
            MoveFirst(kReader);
            seen.append(" ").append(Current(kReader).Get(ZipField::City).substr(0, 1));
            CloseAll();
        }
        if (::write(pipes.out, seen.data(), seen.size()) < 0) ::_exit(1);
    });
    OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor());
    SetIndex(kHandle, "ZIP");
    MoveFirst(kHandle);
    reader.Signal();
    ASSERT_TRUE(reader.ReadBytes(1)) << "the reader stopped";
    const auto start = std::chrono::steady_clock::now();
    UpdateRecord(kHandle, RecordOf("1|NY|X|1").Bytes());
    MoveLast(kHandle);
    UpdateRecord(kHandle, RecordOf("2|NY|Y|1").Bytes());
    InsertRecord(kHandle, RecordOf("3|NY|C|1").Bytes());
    // Far below the 30 seconds a write waits for a lock: the reader held nothing up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    reader.Signal();
    // Its listing as it stood when it began, then the table as the editor left it.
    EXPECT_EQ(reader.ReadRest(), "AB2 1 2 3 X");
    EXPECT_TRUE(reader.Wait());
}

TEST_P(ReaderWhoMayNotWrite, IsToldWhatMendsSideFilesAnotherToolRemovedAndReadsOnceMended) {
    const fs::path shell = InstalledProgram("sqlite3");
    if (shell.empty()) {
        if (InCi()) FAIL() << "the sqlite3 shell is not installed (scripts/install-deps.sh installs it)";
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    }
    MakeZipDatabase(File(), {"1|NY|A|1", "2|NY|B|1"});
    // The stock shell, opening the database for writing, removes them as it closes it.
    const ProcessResult counted = RunProcess(shell, {File().string(), "SELECT count(*) FROM QorvInfo"}, Folder());
    ASSERT_EQ(counted.out, "2\n") << counted.err;
    for (const char* suffix : kSideSuffixes) ASSERT_FALSE(fs::exists(Side(suffix))) << suffix;
    const std::string file = File().string();
    const auto search = [&] {
        return WithoutWriting([&] {
            std::string count;
            const std::string failure = FailureAndCause([&] {
                OpenTable(file, ZipTableName, kReader, ZipTableDescriptor());
                count = std::to_string(RecordCount(kReader));
                CloseAll();
            });
            return failure == "no failure" ? "read " + count : failure;
        });
    };
    EXPECT_EQ(search(), "Bad file mode: its side files QRVN.DBZ-wal and QRVN.DBZ-shm went missing (removed by a "
                        "tool that opened the database for writing, as it closed it); opening the database once as a "
                        "user who may make files in " + fs::canonical(Folder()).string() + " makes them again");
    RestoreModes(Folder());
    OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor());
    CloseAll();
    EXPECT_EQ(search(), "read 2");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderWhoMayNotWrite,
                         ::testing::Values(NoWriteCase{"NoPermission", false, BecomeUnableToWrite},
                                           NoWriteCase{"ReadOnlyMount", true, MountReadOnly}),
                         CaseName());

TEST_F(SharedFiles, DeleteDatabaseRefusesWhileThisProgramHasItOpenAndChangesNothing) {
    Open({"1|NY|A|1"});
    const std::vector<FileState> before = FolderState(Folder());
    const std::string bytes = ReadWhole(File());
    EXPECT_EQ(FailureOf([&] { DeleteDatabase(File().string()); }), StoreMessage::InUse);
    EXPECT_EQ(FolderState(Folder()), before);
    EXPECT_EQ(ReadWhole(File()), bytes);
    InsertRecord(kHandle, RecordOf("2|NY|B|1").Bytes());  // the table goes on working
    EXPECT_EQ(RecordCount(kHandle), 2u);
    CloseAll();
    DeleteDatabase(File().string());
    EXPECT_TRUE(FolderState(Folder()).empty());
    DeleteDatabase(File().string());  // nothing there: no failure
}

TEST_F(SharedFiles, DeleteDatabaseRefusesWhileAnotherProgramHasItOpen) {
    MakeZipDatabase(File(), {"1|NY|A|1"});
    const std::string file = File().string();
    const auto other = StartHolder(file);
    ASSERT_TRUE(other->ReadBytes(1));
    const std::vector<FileState> before = FolderState(Folder());
    EXPECT_EQ(FailureOf([&] { DeleteDatabase(file); }), StoreMessage::InUse);
    EXPECT_EQ(FolderState(Folder()), before);
    other->Signal();
    ASSERT_TRUE(other->ReadBytes(1));
    DeleteDatabase(file);
    EXPECT_FALSE(DatabaseExists(file));
}

struct LossCase {
    const char* name;
    std::function<void(const fs::path& file)> lose;
};
void PrintTo(const LossCase& c, std::ostream* out) { *out << c.name; }

class FileLostUnderAnOpenTable : public SharedFiles, public ::testing::WithParamInterface<LossCase> {};

TEST_P(FileLostUnderAnOpenTable, EveryEditFailsWithBadFileNameOrNumber) {
    Open({"1|NY|A|1", "2|NY|B|1"});
    SetIndex(kHandle, "ZIP");
    MoveFirst(kHandle);
    GetParam().lose(File());
    EXPECT_EQ(FailureOf([] { UpdateRecord(kHandle, RecordOf("1|NY|X|1").Bytes()); }), StoreMessage::BadFileNameOrNumber);
    EXPECT_EQ(FailureOf([] { InsertRecord(kHandle, RecordOf("3|NY|C|1").Bytes()); }), StoreMessage::BadFileNameOrNumber);
    MoveLast(kHandle);
    EXPECT_EQ(FailureOf([] { DeleteRecord(kHandle); }), StoreMessage::BadFileNameOrNumber);
    EXPECT_EQ(FailureOf([] { CreateIndex(kHandle, "CITY", false, {"City"}); }), StoreMessage::BadFileNameOrNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileLostUnderAnOpenTable,
    ::testing::Values(LossCase{"Removed", [](const fs::path& file) { fs::remove(file); }},
                      LossCase{"MovedAway", [](const fs::path& file) { fs::rename(file, file.string() + ".old"); }},
                      LossCase{"ReplacedByAnother",
                               [](const fs::path& file) {
                                   const fs::path other = file.string() + ".other";
                                   std::ofstream(other) << "another file";
                                   fs::rename(other, file);
                               }}),
    CaseName());

// Whether process pid has file open (one of its descriptors names it).
bool HasOpen(int pid, const fs::path& file) {
    std::error_code error;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        if (fs::read_symlink(fd.path(), error) == file) return true;
    }
    return false;
}

TEST_F(SharedFiles, OpeningWaitsOutARemovalAndOpensTheFileTheNameHoldsAfterIt) {
    const ScratchDir other;
    const std::string replacement = (other / DatabaseFileName).string();
    MakeZipDatabase(replacement, {"1|NY|NEW|1", "2|NY|NEW|1"});
    MakeZipDatabase(File(), {"1|NY|OLD|1"});
    const std::string file = File().string();
    // Replaces the database as a rebuild does, pausing in the middle: the exclusive lock
    // taken, then the other folder's database moved in (side files first) before the
    // lock goes.
    ChildProcess remover([&](const ChildPipes& pipes) {
        const int fd = ::open((file + "-lock").c_str(), O_WRONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        pipes.Signal();
        pipes.AwaitSignal();
        for (const char* suffix : {"-wal", "-shm", ""}) {
            if (::rename((replacement + suffix).c_str(), (file + suffix).c_str()) != 0) ::_exit(1);
        }
        ::close(fd);
    });
    ASSERT_TRUE(remover.ReadBytes(1));
    ChildProcess opener([&](const ChildPipes& pipes) {
        OpenTable(file, ZipTableName, 1, ZipTableDescriptor());
        SetIndex(1, "ZIP");
        MoveFirst(1);
        const std::string seen = std::to_string(RecordCount(1)) + " " + Current(1).Get(ZipField::City).substr(0, 3);
        if (::write(pipes.out, seen.data(), seen.size()) < 0) ::_exit(1);
    });
    // Once the opener has the lock file open it can only wait for the lock.
    const fs::path lockFile = File().string() + "-lock";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!HasOpen(opener.Pid(), lockFile) && std::chrono::steady_clock::now() < deadline) ::usleep(1000);
    ASSERT_TRUE(HasOpen(opener.Pid(), lockFile));
    remover.Signal();
    EXPECT_TRUE(remover.Wait());
    EXPECT_EQ(opener.ReadRest(), "2 NEW");
}

// Where a symbolic link is planted, and what the store is asked to do there.
struct PlantCase {
    const char* name;
    const char* plantedAt;  // suffix of the database's name
    bool databaseThere;
    std::function<void(const std::string& file)> operation;
};
void PrintTo(const PlantCase& c, std::ostream* out) { *out << c.name; }

class PlantedLink : public SharedFiles, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantedLink, RedirectsNothing) {
    const std::string file = File().string();
    if (GetParam().databaseThere) MakeZipDatabase(File(), {"1|NY|A|1"});
    const ScratchDir elsewhere;
    const fs::path target = elsewhere / "target";
    std::ofstream(target) << "not to be touched";
    const fs::path planted = file + GetParam().plantedAt;
    fs::remove(planted);
    fs::create_symlink(target, planted);
    const std::string failure = FailureOf([&] { GetParam().operation(file); });
    CloseAll();
    SCOPED_TRACE(failure);
    EXPECT_EQ(ReadWhole(target), "not to be touched");
    EXPECT_EQ(FolderState(elsewhere.Path()).size(), 1u);
}

void OpenAndEdit(const std::string& file) {
    OpenTable(file, ZipTableName, 1, ZipTableDescriptor());
    InsertRecord(1, RecordOf("2|NY|B|1").Bytes());
    CloseAll();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedLink,
    ::testing::Values(PlantCase{"AtTheDatabaseOpened", "", false, OpenAndEdit},
                      PlantCase{"AtTheLogOfAMissingDatabase", "-wal", false, OpenAndEdit},
                      PlantCase{"AtTheIndexOfAMissingDatabase", "-shm", false, OpenAndEdit},
                      PlantCase{"AtTheLogOpened", "-wal", true, OpenAndEdit},
                      PlantCase{"AtTheIndexOpened", "-shm", true, OpenAndEdit},
                      PlantCase{"AtTheLockFileOfAMissingDatabase", "-lock", false, OpenAndEdit},
                      PlantCase{"AtTheLockFileOpened", "-lock", true, OpenAndEdit},
                      PlantCase{"AtTheLockFileDeleted", "-lock", true, [](const std::string& f) { DeleteDatabase(f); }},
                      PlantCase{"AtTheDatabaseDeleted", "", false, [](const std::string& f) { DeleteDatabase(f); }},
                      PlantCase{"AtTheLogDeleted", "-wal", true, [](const std::string& f) { DeleteDatabase(f); }}),
    CaseName());

TEST_F(SharedFiles, ALinkAtTheDatabasesNameIsNotADatabaseAndIsNeverOpened) {
    const ScratchDir elsewhere;
    MakeZipDatabase(elsewhere / DatabaseFileName, {"1|NY|A|1"});
    fs::create_symlink(elsewhere / DatabaseFileName, File());
    EXPECT_FALSE(DatabaseExists(File().string()));
    EXPECT_EQ(FailureOf([&] { OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor()); }),
              StoreMessage::BadFileNameOrNumber);
}

}  // namespace
}  // namespace qrvn::testing
