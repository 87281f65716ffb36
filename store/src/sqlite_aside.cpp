#include "sqlite_aside.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <set>

#include "database_files.h"
#include "database_path.h"
#include "sqlite_error.h"
#include "sqlite_file.h"
#include "sqlite_table.h"
#include "store/store_error.h"

namespace qrvn {

namespace {

DatabasePath AsideOf(const DatabasePath& database) { return {database.folder, database.name + ".build"}; }

// The databases this program has begun to build aside.
std::set<std::string>& BuildsBegun() {
    static std::set<std::string> begun;
    return begun;
}

// Writes what the log of the database at path holds into the file and empties the log,
// through a connection of its own (no program holds the file: ReplaceDatabase has it
// locked). A failure that leaves the old database as it was (a full disk, no memory)
// ends the replacement with its message. Only a file that is damaged or not the store's
// has its log emptied without it: the file is being replaced, and its log must not
// outlive it.
void EmptyLog(const DatabasePath& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.Full().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    int persist = 1;  // the side files stay, as for every program
    if (rc == SQLITE_OK) rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    sqlite3_stmt* checkpoint = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &checkpoint, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(checkpoint);
        if (rc == SQLITE_ROW) rc = sqlite3_column_int(checkpoint, 0) == 0 ? SQLITE_OK : SQLITE_BUSY;
    }
    sqlite3_finalize(checkpoint);
    const StoreCode failure = rc == SQLITE_OK ? StoreCode::NeedsRepair : sqlite::CodeFor(db, rc);
    sqlite3_close_v2(db);
    if (rc == SQLITE_OK) return;
    if (failure != StoreCode::NeedsRepair) throw StoreError(failure);
    const int log = ::open(path.Side("-wal").c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool emptied = log >= 0 && ::ftruncate(log, 0) == 0 && ::fsync(log) == 0;
    if (log >= 0) ::close(log);
    if (!emptied) throw StoreError(StoreCode::BadFileMode);
}

}  // namespace

std::unique_ptr<OpenedTable> OpenSqliteTableAside(const std::string& path, const std::string& tableName,
                                                  const TableDescriptor& layout) {
    const DatabasePath database = ResolveDatabasePath(path);
    const DatabasePath aside = AsideOf(database);
    if (!BuildsBegun().contains(database.Full())) {
        if (DatabaseInUse(database)) throw StoreError(StoreCode::InUse, HoldersCause(database));
        DeleteSqliteDatabase(aside.Full());
        BuildsBegun().insert(database.Full());
    }
    return OpenSqliteTable(aside.Full(), tableName, layout);
}

void PutSqliteDatabaseInPlace(const std::string& path) {
    const DatabasePath database = ResolveDatabasePath(path);
    const DatabasePath aside = AsideOf(database);
    if (SqliteFile::IsOpen(aside)) throw StoreError(StoreCode::FileAlreadyOpen);
    ReplaceDatabase(aside, database, [&] { EmptyLog(database); });
    BuildsBegun().erase(database.Full());
}

void RemoveSqliteDatabaseAside(const std::string& path) {
    const DatabasePath database = ResolveDatabasePath(path);
    if (BuildsBegun().erase(database.Full()) == 0) return;
    DeleteSqliteDatabase(AsideOf(database).Full());
}

}  // namespace qrvn
