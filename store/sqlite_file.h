#pragma once
// One database file of the store, open on one SQLite connection that every table of the
// program in that file shares.
//
// The file is an SQLite database marked as the store's by its application id. It is
// kept in write-ahead-log mode: a reader never waits for a writer nor a writer for
// readers, and a commit costs one sync of the log (see kJournalMode in sqlite_file.cpp
// for the measurements behind the choice). Every commit is synced before it returns
// (synchronous FULL). Another program's lock is waited for up to kBusyTimeout.
//
// Failures: a file that is damaged, empty or not the store's gives "Database needs
// repair"; a file that cannot be created or opened (folder missing, no permission)
// gives "Bad file name or number" (see sqlite_error.h for the rest).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;

namespace qrvn {

class SqliteFile {
public:
    // The open file at path, shared with the program's other tables in it; a missing
    // file is created first, atomically (it appears complete or not at all).
    static std::shared_ptr<SqliteFile> Open(const std::string& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* Connection() const { return db_; }

    // Grouped inserts (bulk insert mode): call BeforeGroupedInsert before and
    // AfterGroupedInsert after each insert; the inserts are committed every
    // kGroupSize rows and by CommitGroup, which every other write must call first.
    void BeforeGroupedInsert();
    void AfterGroupedInsert();
    void CommitGroup();

private:
    SqliteFile(sqlite3* db, std::uint64_t device, std::uint64_t inode);

    sqlite3* db_;
    std::uint64_t device_;
    std::uint64_t inode_;
    std::size_t groupRows_ = 0;
};

}  // namespace qrvn
