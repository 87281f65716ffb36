#include "sqlite_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <utility>

#include "catalog.h"
#include "earlier_formats.h"
#include "file_format.h"
#include "page_checksums.h"
#include "sqlite_error.h"
#include "sqlite_order_key.h"
#include "sqlite_statement.h"
#include "store/store_error.h"

namespace qrvn {

namespace {

constexpr std::size_t kGroupSize = 5000;
// A page cache that can hold a large table whole (taken page by page as pages are read).
// The file is not memory-mapped: mapping and unmapping it, and a fault per page touched,
// cost a short-lived program such as the quick-search command more than reading the
// few pages it needs.
constexpr const char* kReadCache = "PRAGMA cache_size=-65536";
// The settings of a connection that may write, set with the read cache in one go: the
// log cut back to nothing when it starts again and when the last program closes
// (journal_size_limit 0), so that the next program to open the file finds no old log to
// read.
constexpr const char* kWriterSettings = "PRAGMA synchronous=FULL; PRAGMA journal_size_limit=0; ";
// While a table is built (bulk inserts, an index made from every row), the pages written
// pass through once and are not read again soon: a small cache spares the program the
// memory (and its page faults), and keeps SQLite's sort of an index's keys in runs that
// fit the processor's caches, merged afterwards.
constexpr const char* kBuildCache = "PRAGMA cache_size=-512";

// The files open in this program, so that tables in one file share its connection.
// Never destroyed: a program that ends with tables open closes its files as the
// store's table of handles goes, which may be after every other static object.
std::map<FileId, std::weak_ptr<SqliteFile>>& OpenFiles() {
    static auto* files = new std::map<FileId, std::weak_ptr<SqliteFile>>;
    return *files;
}

// Opens an SQLite connection on path; closes it again and throws when that fails.
sqlite3* OpenConnection(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const StoreError failure = sqlite::ErrorFor(db, rc);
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

// Turns a setting of db on or off.
void SetOption(sqlite3* db, int option, bool on) {
    const int set = sqlite3_db_config(db, option, on ? 1 : 0, nullptr);
    if (set != SQLITE_OK) sqlite::Fail(db, set);
}

// Sets up a fresh connection (a reading one when onlyReads: read-only, leaving the log
// as it finds it when it closes) and keeps the log and its index beside the file when it
// closes. Whatever another tool adds to the schema while the file is open runs no code
// here either: triggers and views are off (the store makes neither), and so is the
// loading of extensions; the schema is not trusted (trusted_schema off), so no function
// with side effects runs from it either. The settings read the file (SQLite reads its
// schema for them), so that the connection has its log open when it returns.
void Configure(sqlite3* db, bool onlyReads) {
    SetOption(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, false);
    SetOption(db, SQLITE_DBCONFIG_ENABLE_VIEW, false);
    SetOption(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, false);
    SetOption(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, false);
    SetOption(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, onlyReads);
    sqlite3_busy_timeout(db, static_cast<int>(std::chrono::milliseconds(kLockWait).count()));
    int persist = 1;
    const int persisting = sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    if (persisting != SQLITE_OK) sqlite::Fail(db, persisting);
    sqlite::RegisterOrderKey(db);
    sqlite::Execute(db, onlyReads ? kReadCache : (std::string(kWriterSettings) + kReadCache).c_str());
}

// failure, the failure to open the database at path, or, when it may come of side files
// missing (SQLite makes them afresh for whoever may make files in the folder, refuses
// everyone else), "Bad file mode" saying which are missing and what mends it.
StoreError ExplainedOpenFailure(const DatabasePath& path, const StoreError& failure) {
    if (!failure.Is(StoreCode::BadFileMode) && !failure.Is(StoreCode::BadFileNameOrNumber)) return failure;
    std::string missing;
    for (const char* suffix : kSideFileSuffixes) {
        struct stat status {};
        if (::lstat(path.Side(suffix).c_str(), &status) != 0 && errno == ENOENT) {
            missing += (missing.empty() ? "" : " and ") + path.name + suffix;
        }
    }
    if (missing.empty()) return failure;
    return StoreError(StoreCode::BadFileMode,
                      "its side file" + std::string(missing.find(" and ") != std::string::npos ? "s " : " ") + missing +
                          " went missing (removed by a tool that opened the database for writing, as it closed "
                          "it); opening the database once as a user who may make files in " +
                          path.folder + " makes them again");
}

}  // namespace

std::shared_ptr<SqliteFile> SqliteFile::Open(const DatabasePath& path) {
    // Set before SQLite's first use (too late once it has started: it then keeps its
    // mutexes and its default page cache). Pages are taken one by one as they are read:
    // the default first takes room for 20 pages at once, which a program that reads a
    // few pages pays for in page faults.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_SINGLETHREAD) == SQLITE_OK &&
                                   sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
    static_cast<void>(configured);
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
    const bool onlyReads = ReadsDatabasesOnly();
    ConnectionGuard connection(
        OpenConnection(path.Full(), (onlyReads ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOFOLLOW));
    std::shared_ptr<SqliteFile> file;
    try {
        Configure(connection.Get(), onlyReads);
        file.reset(new SqliteFile(connection.Release(), std::move(hold)));
        // The checks of the file read it in the read transaction that the first
        // operation then goes on with: one snapshot, one schema read.
        file->BeforeRead();
        CheckStoreFile(file->db_, [&] { file->Commit(); });
        file->BeforeRead();
        VerifySchema(file->CurrentSchema());
    } catch (const StoreError& failure) {
        throw ExplainedOpenFailure(path, failure);
    }
    file->CheckStillNamed();
    entry = file;
    return file;
}

bool SqliteFile::IsOpen(const DatabasePath& path) {
    struct stat status {};
    if (::lstat(path.Full().c_str(), &status) != 0) return false;
    const auto open = OpenFiles().find(IdOf(status));
    return open != OpenFiles().end() && !open->second.expired();
}

SqliteFile::SqliteFile(sqlite3* db, DatabaseHold hold)
    : db_(db),
      watch_(db),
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

const Schema& SqliteFile::CurrentSchema() {
    if (schemaGeneration_ != generation_) {
        schema_ = ReadSchema(db_);
        schemaGeneration_ = generation_;
    }
    return schema_;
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
    Writing([&] {
        try {
            beginGroup_.Get().Run();
        } catch (...) {
            syncedCommits_.Get().Run();
            throw;
        }
    });
    transaction_ = kind;
}

void SqliteFile::CommitBatch() {
    if (transaction_ == Transaction::FailedBatch) {
        transaction_ = Transaction::None;
        throw StoreError(StoreCode::BadFileMode);
    }
    if (transaction_ == Transaction::Batch) Writing([&] { Commit(); });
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
    if (groupRows_ >= kGroupSize) Writing([&] { Commit(false); });
}

void SqliteFile::UseBuildCache(bool building) { sqlite::Execute(db_, building ? kBuildCache : kReadCache); }

void SqliteFile::CommitGroup() {
    if (transaction_ == Transaction::Grouping) Writing([&] { Commit(); });
}

}  // namespace qrvn
