#pragma once
// One database file of the store, open on one SQLite connection that every table of the
// program in that file shares.
//
// The file is an SQLite database marked as the store's by its application id. It is
// kept in write-ahead-log mode: a reader never waits for a writer nor a writer for
// readers, a commit costs one sync of the log, and a reader can tell cheaply whether
// anything was committed (see Freshness). Every commit is synced before it returns
// (synchronous FULL). Another program's lock is waited for up to kBusyTimeout.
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
// Failures: a file that is damaged (a page failing its checksum, page_checksums.h),
// empty or not the store's gives "Database needs repair"; a file that cannot be
// created or opened (folder missing, no permission) gives "Bad file name or number"
// (see sqlite_error.h for the rest).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sqlite_statement.h"
#include "wal_watch.h"

struct sqlite3;

namespace qrvn {

// Removes the files SQLite keeps beside the database file at path: the log, its shared
// index, a journal.
void RemoveCompanions(const std::string& path);

class SqliteFile {
public:
    // The open file at path, shared with the program's other tables in it; a missing
    // file is created first, atomically (it appears complete or not at all).
    static std::shared_ptr<SqliteFile> Open(const std::string& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* Connection() const { return db_; }

    // Call before every operation that reads the file (see Freshness above).
    void BeforeRead();
    // From now on BeforeRead() keeps the read transaction it has (or starts next) for as
    // long as this program does not write, whatever other programs commit.
    void HoldSnapshot() { holdSnapshot_ = true; }
    // Call before every write other than a grouped insert: commits a pending group and
    // ends the read transaction, so the write is committed (and synced) on its own.
    void BeforeWrite();
    // Changes with every fresh read transaction and every write: rows read while it
    // stays the same are still what the file holds.
    std::uint64_t Generation() const { return generation_; }

    // Grouped inserts (bulk insert mode): call BeforeGroupedInsert before and
    // AfterGroupedInsert after each insert; the inserts are committed every
    // kGroupSize rows and by CommitGroup (or BeforeWrite).
    void BeforeGroupedInsert();
    void AfterGroupedInsert();
    void CommitGroup();

private:
    enum class Transaction { None, Reading, Grouping };

    SqliteFile(sqlite3* db, std::uint64_t device, std::uint64_t inode);
    // Commits the open transaction; on failure rolls it back and throws.
    void Commit();

    sqlite3* db_;
    std::uint64_t device_;
    std::uint64_t inode_;
    WalWatch watch_;
    sqlite::LazyStatement begin_;
    sqlite::LazyStatement beginGroup_;
    sqlite::LazyStatement commit_;
    Transaction transaction_ = Transaction::None;
    std::uint64_t generation_ = 1;
    std::size_t groupRows_ = 0;
    bool holdSnapshot_ = false;
};

}  // namespace qrvn
