#include "sqlite_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <utility>

#include "file_format.h"
#include "page_checksums.h"
#include "sqlite_error.h"
#include "sqlite_order_key.h"
#include "sqlite_statement.h"
#include "store/store_error.h"

namespace qrvn {

namespace {

constexpr std::size_t kGroupSize = 5000;
// The log is cut back to nothing when it starts again and when the last program closes
// (journal_size_limit 0), so that the next program to open the file finds no old log to
// read. The schema is not trusted: whoever else may write the file cannot make this
// program run a function with side effects from a trigger or a view.
constexpr const char* kConnectionSettings =
    "PRAGMA synchronous=FULL; PRAGMA journal_size_limit=0; PRAGMA trusted_schema=OFF";
// A page cache that can hold a large table whole (taken page by page as pages are read).
// The file is not memory-mapped: mapping and unmapping it, and a fault per page touched,
// cost a short-lived program such as the quick-search command more than reading the
// few pages it needs.
constexpr const char* kReadCache = "PRAGMA cache_size=-65536";
// While a table is built (bulk inserts, an index made from every row), the pages written
// pass through once and are not read again soon: a small cache spares the program the
// memory (and its page faults), and keeps SQLite's sort of an index's keys in runs that
// fit the processor's caches, merged afterwards.
constexpr const char* kBuildCache = "PRAGMA cache_size=-512";

// The files open in this program, so that tables in one file share its connection.
std::map<FileId, std::weak_ptr<SqliteFile>>& OpenFiles() {
    static std::map<FileId, std::weak_ptr<SqliteFile>> files;
    return files;
}

// Opens an SQLite connection on path; closes it again and throws when that fails.
sqlite3* OpenConnection(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        StoreError failure(sqlite::CodeFor(db, rc), sqlite::CauseFor(db, rc));
        sqlite3_close_v2(db);
        throw failure;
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

// Sets up a fresh connection, keeps the log and its index beside the file when it
// closes, and checks that the file is the store's.
void Configure(sqlite3* db) {
    sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count()));
    int persist = 1;
    const int persisting = sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    if (persisting != SQLITE_OK) sqlite::Fail(db, persisting);
    sqlite::RegisterOrderKey(db);
    sqlite::Execute(db, kConnectionSettings);
    sqlite::Execute(db, kReadCache);
    CheckStoreFile(db);
}

// Opens the database held at path and sets the connection up. A failure while a side
// file is missing (one the folder does not let this user make again) is told as that.
sqlite3* OpenHeld(const DatabasePath& path, const DatabaseHold& hold) {
    try {
        ConnectionGuard connection(OpenConnection(path.Full(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW));
        Configure(connection.Get());
        return connection.Release();
    } catch (const StoreError& failure) {
        // Only a file that cannot be opened or written can be the side file's doing.
        std::string missing = hold.MissingSideFile();
        if (missing.empty() || !(failure.Is(StoreCode::BadFileNameOrNumber) || failure.Is(StoreCode::BadFileMode))) throw;
        throw StoreError(failure.Code(), std::move(missing));
    }
}

bool InWalMode(sqlite3* db) {
    sqlite::Statement journalMode(db, "PRAGMA journal_mode");
    sqlite::StatementRun run(journalMode);
    return journalMode.Step() && sqlite3_stricmp(std::string(journalMode.Text(0)).c_str(), "wal") == 0;
}

}  // namespace

std::shared_ptr<SqliteFile> SqliteFile::Open(const DatabasePath& path) {
    static const bool singleThread = sqlite3_config(SQLITE_CONFIG_SINGLETHREAD) == SQLITE_OK;
    static_cast<void>(singleThread);  // too late once SQLite has started: then it keeps its mutexes
    UsePageChecksums();
    DatabaseHold hold = DatabaseHold::Take(path);
    std::weak_ptr<SqliteFile>& entry = OpenFiles()[hold.Id()];
    if (auto open = entry.lock()) {
        open->holds_.push_back(std::move(hold));
        return open;
    }
    // SQLite opens the file by the same name, refusing a symbolic link anywhere on it
    // (database_path.h resolved the folder's): while the hold is taken, the name can only
    // change by someone who may write the folder renaming files, which the check after
    // the first read tells.
    ConnectionGuard connection(OpenHeld(path, hold));
    if (!hold.StillNamed()) throw StoreError(StoreCode::BadFileNameOrNumber);
    std::shared_ptr<SqliteFile> file(new SqliteFile(connection.Get(), std::move(hold)));
    connection.Release();
    entry = file;
    return file;
}

bool SqliteFile::IsOpen(const DatabasePath& path) {
    struct stat status {};
    if (::lstat(path.Full().c_str(), &status) != 0) return false;
    const auto open = OpenFiles().find({static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)});
    return open != OpenFiles().end() && !open->second.expired();
}

SqliteFile::SqliteFile(sqlite3* db, DatabaseHold hold)
    : db_(db),
      watch_(InWalMode(db) ? db : nullptr),
      begin_(db, "BEGIN"),
      beginGroup_(db, "BEGIN IMMEDIATE"),
      commit_(db, "COMMIT"),
      syncedCommits_(db, "PRAGMA synchronous=FULL"),
      unsyncedCommits_(db, "PRAGMA synchronous=NORMAL") {
    holds_.push_back(std::move(hold));
}

SqliteFile::~SqliteFile() {
    // A batch never committed is given up; a group or a read ends as committed.
    if (transaction_ == Transaction::Batch) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (transaction_ == Transaction::Reading || transaction_ == Transaction::Grouping) {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    // The connection closes once the statements still prepared on it are finalised.
    sqlite3_close_v2(db_);
    OpenFiles().erase(holds_.front().Id());
}

void SqliteFile::CheckStillNamed() const {
    if (!holds_.front().StillNamed()) throw StoreError(StoreCode::BadFileNameOrNumber);
}

void SqliteFile::Commit(bool synced) {
    const bool wrote = transaction_ == Transaction::Grouping || transaction_ == Transaction::Batch;
    transaction_ = Transaction::None;
    try {
        commit_.Get().Run();
    } catch (...) {
        sqlite::RollBackIfOpen(db_);
        if (wrote) syncedCommits_.Get().Run();
        throw;
    }
    if (!wrote) return;
    syncedCommits_.Get().Run();
    if (synced) SyncLog();
    CheckStillNamed();
}

void SqliteFile::SyncLog() {
    sqlite3_file* log = nullptr;
    const int found = sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
    if (found != SQLITE_OK) sqlite::Fail(db_, found);
    if (log == nullptr || log->pMethods == nullptr) return;  // no log open: nothing unsynced
    const int synced = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    if (synced != SQLITE_OK) sqlite::Fail(db_, synced);
}

void SqliteFile::BeforeRead() {
    if (transaction_ == Transaction::Grouping || transaction_ == Transaction::Batch ||
        transaction_ == Transaction::FailedBatch) {
        return;
    }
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
    if (transaction_ == Transaction::FailedBatch) throw StoreError(StoreCode::BadFileMode);
    if (transaction_ == Transaction::Reading || transaction_ == Transaction::Grouping) Commit();
    ++generation_;
}

void SqliteFile::BeginBatch() {
    if (transaction_ == Transaction::Batch || transaction_ == Transaction::FailedBatch) {
        throw StoreError(StoreCode::BadFileMode);
    }
    if (transaction_ != Transaction::None) Commit();
    ++generation_;
    BeginWriting(Transaction::Batch);
}

void SqliteFile::BeginWriting(Transaction kind) {
    unsyncedCommits_.Get().Run();
    try {
        beginGroup_.Get().Run();
    } catch (...) {
        syncedCommits_.Get().Run();
        throw;
    }
    transaction_ = kind;
}

void SqliteFile::CommitBatch() {
    if (transaction_ == Transaction::FailedBatch) {
        transaction_ = Transaction::None;
        throw StoreError(StoreCode::BadFileMode);
    }
    if (transaction_ == Transaction::Batch) Commit();
}

void SqliteFile::RollBackBatch() noexcept {
    if (transaction_ == Transaction::Batch) AbandonBatch();
    if (transaction_ == Transaction::FailedBatch) transaction_ = Transaction::None;
}

void SqliteFile::AbandonBatch() noexcept {
    if (transaction_ != Transaction::Batch) return;
    transaction_ = Transaction::FailedBatch;
    ++generation_;
    sqlite::RollBackIfOpen(db_);
    try {
        syncedCommits_.Get().Run();
    } catch (...) {
        // The next batch or group sets the commits' sync again.
    }
}

bool SqliteFile::BeginGroup() {
    ++generation_;
    if (transaction_ == Transaction::Grouping) return false;
    if (transaction_ == Transaction::Reading) Commit();
    BeginWriting(Transaction::Grouping);
    groupRows_ = 0;
    return true;
}

void SqliteFile::GroupWritten(std::size_t rows) {
    groupRows_ += rows;
    if (groupRows_ >= kGroupSize) Commit(false);
}

void SqliteFile::UseBuildCache(bool building) { sqlite::Execute(db_, building ? kBuildCache : kReadCache); }

void SqliteFile::CommitGroup() {
    if (transaction_ == Transaction::Grouping) Commit();
}

}  // namespace qrvn
