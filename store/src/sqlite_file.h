#pragma once
// One database file of the store, open on one SQLite connection that every table of the
// program in that file shares.
//
// The file is an SQLite database of the store's format (file_format.h), held by the
// program while it is open (database_files.h). It is kept in write-ahead-log mode: a
// reader never waits for a writer nor a writer for readers, a commit costs one sync of
// the log, and a reader can tell cheaply whether anything was committed (see
// Freshness). Every commit is synced before it returns (synchronous FULL), but for the
// commits of bulk insert groups (BeginGroup). Another program's lock is waited for up
// to kLockWait.
//
// The log and its shared index stay beside the file for good (SQLite's persistent
// log), made when the file was made: closing never removes them, and the log is cut
// back to nothing when the last program that may write closes. A program that may not
// write the file (its mode, a read-only mount) opens it read-only, as SQLite does by
// itself: it reads through the shared index read-only (or, when no program that may
// write has the file open, from the log directly), creates and writes no file, and
// each of its writes fails with "Bad file mode" while reading goes on. A program that
// only reads (ReadDatabasesOnly, store.h) opens the file read-only too, whoever runs it:
// each of its writes fails with "Bad file mode", and it leaves the log as it finds it
// when it closes (cutting it back is for programs that may write). It reads through
// the shared index as a program that may write does (made again, as SQLite does, when
// it is the first to open the file), with the same locks.
//
// The programs have one thread each: SQLite is set up without mutexes before its first
// use (SQLITE_CONFIG_SINGLETHREAD), and with a page cache that takes each page as it
// is read.
//
// Every write is followed by a check that the file's name still names the open file:
// if the file was removed or replaced meanwhile, the write reached no file that other
// programs read, and it fails with "Bad file name or number".
//
// Locks of other programs: a read waits for them up to kLockWait (or SQLite's own
// retries, about 10 seconds, for the locks of the shared index) and then fails with
// "Database in use by another program"; a write fails with "Bad file mode"; either with
// the programs holding them as the cause (sqlite_error.h). Neither is ever "Database
// needs repair".
//
// Freshness: every operation must see what other programs committed before it began,
// yet a read transaction per operation costs several system calls (locks, a file size
// check). So the connection keeps one read transaction open from operation to
// operation, and BeforeRead() ends it and starts a fresh one only when the WAL watch
// (wal_watch.h) shows that some connection has committed since it began. While no one
// writes, reads take no lock and no system call, and rows read earlier in the same
// transaction are still what the file holds (see Generation()). A held read transaction
// never blocks another program's writes in WAL mode; before this program writes, it is
// ended (BeforeWrite()), so no write ever starts from an old snapshot. A program that
// must read the file at one moment (a listing) holds its read transaction instead
// (HoldSnapshot()).
//
// Opening: the connection's settings, in one statement (the read cache and, for a program
// that may write, synchronous FULL and the log's size limit; the rest through SQLite's
// own calls), for which SQLite reads the schema: the file's first read, where missing
// side files show. Then, in one read transaction that the first operation goes on
// with, the file's format (file_format.h) and its whole schema, read in one statement
// and checked (catalog.h, VerifySchema); the tables and indexes are then looked up in
// that schema, read again only once the transaction has changed (CurrentSchema). A file
// of an earlier format ends that transaction to be carried forward, and a new one
// begins.
//
// Failures: a file that is damaged (a page failing its checksum, page_checksums.h),
// empty or not the store's, or that holds anything the store did not make (catalog.h,
// VerifySchema), gives "Database needs repair"; a file that cannot be created or opened
// (folder missing, no permission) gives "Bad file name or number"; one whose side files
// another tool removed, for a user who may not make them again, "Bad file mode" with
// the missing files and what mends it as the cause (store.h tells why the store does
// not read on without them). See sqlite_error.h for the rest.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "catalog.h"
#include "database_files.h"
#include "sqlite_statement.h"
#include "store/store_error.h"
#include "wal_watch.h"

struct sqlite3;

namespace qrvn {

class SqliteFile {
public:
    // The open file at path, shared with the program's other tables in it; a missing
    // file is made first (database_files.h).
    static std::shared_ptr<SqliteFile> Open(const DatabasePath& path);
    // Whether this program has the file at path open.
    static bool IsOpen(const DatabasePath& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* Connection() const { return db_; }

    // Call before every operation that reads the file (see Freshness above).
    void BeforeRead();
    // From now on BeforeRead() keeps the read transaction it has (or starts next) for as
    // long as this program does not write, whatever other programs commit.
    void HoldSnapshot() { holdSnapshot_ = true; }
    // Runs change, a write other than a grouped insert, committed (and synced) on its own:
    // first commits a pending group and ends the read transaction; afterwards checks that
    // the write reached the file the name holds (see above).
    // Inside a batch (BeginBatch) it is not committed: a failure rolls the batch back.
    template <typename Change>
    auto Write(Change change) -> decltype(change()) {
        return Writing([&] {
            BeforeWrite();
            try {
                if constexpr (std::is_void_v<decltype(change())>) {
                    change();
                    CheckStillNamed();
                } else {
                    auto result = change();
                    CheckStillNamed();
                    return result;
                }
            } catch (...) {
                AbandonBatch();
                throw;
            }
        });
    }
    // A batch of writes committed as one (store.h, WriteBatch): BeginBatch takes the
    // file's write lock (waiting up to kLockWait for another program's), and every
    // Write until CommitBatch or RollBackBatch joins it. "Bad file mode" when a batch is
    // open already, and from a write or CommitBatch after a failure rolled the batch back.
    void BeginBatch();
    void CommitBatch();
    void RollBackBatch() noexcept;
    // Changes with every fresh read transaction and every write: rows read while it
    // stays the same are still what the file holds.
    std::uint64_t Generation() const { return generation_; }
    // The file's schema (catalog.h) as the transaction open now sees it: read once per
    // Generation(). Call it after BeforeRead(), or inside a batch or a group.
    const Schema& CurrentSchema();

    // Bulk insert mode's groups: BeginGroup before writing inserts of a group (it starts
    // one unless one is open, and tells whether it did), GroupWritten after writing rows
    // of them. A group is committed once it holds kGroupSize records, by CommitGroup and
    // by a Write, each commit checked as a Write is. Within the build, a group's commit
    // is not synced (synchronous NORMAL); the commit by CommitGroup is, and with it the
    // log and all the groups before.
    bool BeginGroup();
    void GroupWritten(std::size_t rows);
    void CommitGroup();

    // Gives the connection the small page cache of a build (building true) or the large
    // one of a program that reads (sqlite_file.cpp tells why).
    void UseBuildCache(bool building);

private:
    // FailedBatch: a batch that a failure rolled back, not yet ended by its owner.
    enum class Transaction { None, Reading, Grouping, Batch, FailedBatch };

    // Runs work, which writes: another program's lock that kept it from writing fails
    // it with "Bad file mode", its cause kept.
    template <typename Work>
    static auto Writing(Work work) -> decltype(work()) {
        try {
            return work();
        } catch (const StoreError& failure) {
            if (!failure.Is(StoreCode::InUse)) throw;
            throw StoreError(StoreCode::BadFileMode, failure.Cause());
        }
    }

    SqliteFile(sqlite3* db, DatabaseHold hold);
    void BeforeWrite();
    // Begins a write transaction (a group or a batch, kind) whose commit is not synced
    // by SQLite (Commit syncs the log itself).
    void BeginWriting(Transaction kind);
    // Rolls back a batch after a failure inside it; nothing outside a batch.
    void AbandonBatch() noexcept;
    // "Bad file name or number" when the file's name no longer names the open file.
    void CheckStillNamed() const;
    // Commits the open transaction; on failure rolls it back and throws. A group or a
    // batch is committed unsynced, then the log is synced unless synced is false.
    void Commit(bool synced = true);
    // Syncs the log, and with it every commit before.
    void SyncLog();

    sqlite3* db_;
    // The program's holds on the file: the first taken when it was opened, then one for
    // each later open of it, all kept until it closes (closing one would end SQLite's
    // locks on the file).
    std::vector<DatabaseHold> holds_;
    WalWatch watch_;
    sqlite::LazyStatement begin_;
    sqlite::LazyStatement beginGroup_;
    sqlite::LazyStatement commit_;
    sqlite::LazyStatement syncedCommits_;
    sqlite::LazyStatement unsyncedCommits_;
    Transaction transaction_ = Transaction::None;
    std::uint64_t generation_ = 1;
    Schema schema_;
    std::uint64_t schemaGeneration_ = 0;  // the generation schema_ was read in; 0: none
    std::size_t groupRows_ = 0;
    bool holdSnapshot_ = false;
};

}  // namespace qrvn
