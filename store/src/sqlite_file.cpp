#include "sqlite_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <utility>

#include "page_checksums.h"
#include "sqlite_error.h"
#include "sqlite_order_key.h"
#include "sqlite_statement.h"
#include "store/store_error.h"

namespace qrvn {

namespace {

// Marks a database file as the store's ("QRVN" in the file header's application id) and
// its format (in the header's user version): 2 since indexes hold order keys
// (catalog.h). A file of another format gives "Database needs repair".
constexpr int kApplicationId = 0x5152564E;
constexpr int kFormatVersion = 2;
constexpr std::chrono::milliseconds kBusyTimeout = std::chrono::seconds(30);
constexpr const char* kJournalMode = "WAL";
constexpr std::size_t kGroupSize = 5000;
// A page cache that can hold a large table whole (taken page by page as pages are read).
// The file is not memory-mapped: mapping and unmapping it, and a fault per page touched,
// cost a short-lived program such as the quick-search command more than reading the
// few pages it needs. The schema is not trusted: whoever else may write the file cannot
// make this program run a function with side effects from a trigger or a view.
constexpr const char* kConnectionSettings =
    "PRAGMA synchronous=FULL; PRAGMA cache_size=-65536; PRAGMA trusted_schema=OFF";

using FileId = std::pair<std::uint64_t, std::uint64_t>;

// The files open in this program, so that tables in one file share its connection.
std::map<FileId, std::weak_ptr<SqliteFile>>& OpenFiles() {
    static std::map<FileId, std::weak_ptr<SqliteFile>> files;
    return files;
}

[[noreturn]] void FailForSystemError(int error) {
    if (error == ENOSPC || error == EDQUOT) throw StoreError(StoreCode::DiskFull);
    if (error == ENOMEM) throw StoreError(StoreCode::InsufficientBuffers);
    throw StoreError(StoreCode::BadFileNameOrNumber);
}

// Opens an SQLite connection on path; closes it again and throws when that fails.
sqlite3* OpenConnection(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const StoreCode failure = sqlite::CodeFor(db, rc);
        sqlite3_close_v2(db);
        throw StoreError(failure);
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

// Closes db whatever happens to the caller.
class ConnectionGuard {
public:
    explicit ConnectionGuard(sqlite3* db) : db_(db) {}
    ~ConnectionGuard() { sqlite3_close_v2(db_); }
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;
    sqlite3* Get() const { return db_; }
    sqlite3* Release() { return std::exchange(db_, nullptr); }

private:
    sqlite3* db_;
};

void SyncPath(const std::string& path, int openFlags) {
    const int fd = ::open(path.c_str(), openFlags);
    if (fd < 0) FailForSystemError(errno);
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0) FailForSystemError(error);
}

void RemoveWithCompanions(const std::string& path) {
    ::unlink(path.c_str());
    RemoveCompanions(path);
}

void BuildEmptyStoreFile(const std::string& path) {
    ConnectionGuard connection(OpenConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    int reserved = kPageChecksumBytes;
    const int reserving = sqlite3_file_control(connection.Get(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved);
    if (reserving != SQLITE_OK) sqlite::Fail(connection.Get(), reserving);
    const std::string setup = std::string("PRAGMA journal_mode=") + kJournalMode + "; PRAGMA application_id=" +
                              std::to_string(kApplicationId) + "; PRAGMA user_version=" +
                              std::to_string(kFormatVersion) + ";";
    sqlite::Execute(connection.Get(), setup.c_str());
    const int rc = sqlite3_close(connection.Get());
    if (rc != SQLITE_OK) sqlite::Fail(connection.Get(), rc);
    connection.Release();
}

// Builds an empty store file beside path, syncs it and links it into place, so that
// path appears complete or not at all. When another program created path meanwhile,
// its file stays. A log still beside the missing path was left by a program killed
// before its file was deleted: it belongs to that file, and kept it would be replayed
// into the new one, so it goes first.
void CreateAtomically(const std::string& path) {
    const std::string temporary = path + ".new-" + std::to_string(::getpid());
    RemoveWithCompanions(temporary);
    try {
        BuildEmptyStoreFile(temporary);
        SyncPath(temporary, O_RDONLY);
        RemoveCompanions(path);
        if (::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) FailForSystemError(errno);
        const std::string folder = std::filesystem::path(path).parent_path().string();
        SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    } catch (...) {
        RemoveWithCompanions(temporary);
        throw;
    }
    RemoveWithCompanions(temporary);
}

// The number a PRAGMA that reads one number gives.
std::int64_t PragmaNumber(sqlite3* db, const char* pragma) {
    sqlite::Statement query(db, pragma);
    sqlite::StatementRun run(query);
    if (!query.Step()) throw StoreError(StoreCode::NeedsRepair);
    return query.Number(0);
}

// Sets up a fresh connection and checks that the file is the store's, of this format,
// its pages sealed with checksums (page_checksums.h).
void Configure(sqlite3* db) {
    sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count()));
    sqlite::RegisterOrderKey(db);
    sqlite::Execute(db, kConnectionSettings);
    if (PragmaNumber(db, "PRAGMA application_id") != kApplicationId ||
        PragmaNumber(db, "PRAGMA user_version") != kFormatVersion) {
        throw StoreError(StoreCode::NeedsRepair);
    }
    int reserved = -1;  // asks without changing it
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved) != SQLITE_OK ||
        reserved != kPageChecksumBytes) {
        throw StoreError(StoreCode::NeedsRepair);
    }
}

bool InWalMode(sqlite3* db) {
    sqlite::Statement journalMode(db, "PRAGMA journal_mode");
    sqlite::StatementRun run(journalMode);
    return journalMode.Step() && sqlite3_stricmp(std::string(journalMode.Text(0)).c_str(), kJournalMode) == 0;
}

FileId IdOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) FailForSystemError(errno);
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

void RemoveCompanions(const std::string& path) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

std::shared_ptr<SqliteFile> SqliteFile::Open(const std::string& path) {
    UsePageChecksums();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) FailForSystemError(errno);
        CreateAtomically(path);
    }
    const FileId id = IdOf(path);
    auto& files = OpenFiles();
    if (auto open = files[id].lock()) return open;
    ConnectionGuard connection(OpenConnection(path, SQLITE_OPEN_READWRITE));
    Configure(connection.Get());
    std::shared_ptr<SqliteFile> file(new SqliteFile(connection.Get(), id.first, id.second));
    connection.Release();
    files[id] = file;
    return file;
}

SqliteFile::SqliteFile(sqlite3* db, std::uint64_t device, std::uint64_t inode)
    : db_(db),
      device_(device),
      inode_(inode),
      watch_(InWalMode(db) ? db : nullptr),
      begin_(db, "BEGIN"),
      beginGroup_(db, "BEGIN IMMEDIATE"),
      commit_(db, "COMMIT") {}

SqliteFile::~SqliteFile() {
    if (transaction_ != Transaction::None) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    // The connection closes once the statements still prepared on it are finalised.
    sqlite3_close_v2(db_);
    OpenFiles().erase({device_, inode_});
}

void SqliteFile::Commit() {
    transaction_ = Transaction::None;
    try {
        commit_.Get().Run();
    } catch (...) {
        if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteFile::BeforeRead() {
    if (transaction_ == Transaction::Grouping) return;
    if (transaction_ == Transaction::Reading) {
        if (holdSnapshot_ || watch_.Unchanged()) return;
        Commit();
    }
    // Marked before the snapshot is taken: a commit in between only makes the next
    // operation start afresh once more.
    watch_.Mark();
    begin_.Get().Run();
    transaction_ = Transaction::Reading;
    ++generation_;
}

void SqliteFile::BeforeWrite() {
    if (transaction_ != Transaction::None) Commit();
    ++generation_;
}

void SqliteFile::BeforeGroupedInsert() {
    ++generation_;
    if (transaction_ == Transaction::Grouping) return;
    if (transaction_ == Transaction::Reading) Commit();
    beginGroup_.Get().Run();
    transaction_ = Transaction::Grouping;
    groupRows_ = 0;
}

void SqliteFile::AfterGroupedInsert() {
    if (++groupRows_ >= kGroupSize) CommitGroup();
}

void SqliteFile::CommitGroup() {
    if (transaction_ == Transaction::Grouping) Commit();
}

}  // namespace qrvn
