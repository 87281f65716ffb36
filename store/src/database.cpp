/*
 * Sends each database operation to the database server when ServerSetting names one, and to the
 * embedded SQLite store's file for fileName otherwise. Every function calls ServerSetting again on
 * each call before it chooses. When the setting cannot be read, opening, deleting and the aside
 * operations let its exception out. DatabaseExists, MayReplaceDatabase and DatabaseLocation
 * instead fall back to an answer.
 */
#include "database.h"

#include <unistd.h>

#include <exception>
#include <optional>

#include "database_path.h"
#include "database_setting.h"
#include "pg_aside.h"
#include "pg_table.h"
#include "sqlite_aside.h"
#include "sqlite_table.h"

namespace qrvn {

std::unique_ptr<OpenedTable> OpenDatabaseTable(const std::string& fileName, const std::string& tableName,
                                               const TableDescriptor& layout) {
    if (const auto server = ServerSetting()) return OpenServerTable(*server, tableName, layout);
    return OpenSqliteTable(fileName, tableName, layout);
}

std::unique_ptr<OpenedTable> OpenDatabaseTableAside(const std::string& fileName, const std::string& tableName,
                                                    const TableDescriptor& layout) {
    if (const auto server = ServerSetting()) return OpenServerTableAside(*server, tableName, layout);
    return OpenSqliteTableAside(fileName, tableName, layout);
}

void PutDatabaseAsideInPlace(const std::string& fileName) {
    if (const auto server = ServerSetting()) return PutServerTablesInPlace(*server);
    PutSqliteDatabaseInPlace(fileName);
}

void DiscardDatabaseAside(const std::string& fileName) {
    if (const auto server = ServerSetting()) return DropServerTablesAside(*server);
    RemoveSqliteDatabaseAside(fileName);
}

// Answers true on an unreadable setting so that the caller goes on to open, and that open reports
// the setting's error.
bool DatabaseExists(const std::string& fileName) {
    std::optional<std::string> server;
    try {
        server = ServerSetting();
    } catch (const std::exception&) {
        // A settings file that cannot be used: the open that follows says why.
        return true;
    }
    if (server) return ServerDatabaseExists(*server);
    return SqliteDatabaseExists(fileName);
}

// With a server, replacing is allowed at once. With files, it is allowed only when the folder
// exists and the real user may write and search it, since replacing makes and renames files there.
// Any exception, such as a rejected name, answers false.
bool MayReplaceDatabase(const std::string& fileName) {
    try {
        if (ServerSetting()) return true;
        const std::optional<DatabasePath> path = FindDatabasePath(fileName);
        return path && ::access(path->folder.c_str(), W_OK | X_OK) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

void DeleteDatabase(const std::string& fileName) {
    if (const auto server = ServerSetting()) return DeleteServerDatabase(*server);
    DeleteSqliteDatabase(fileName);
}

std::string DatabaseLocation(const std::string& fileName) {
    try {
        if (const auto server = ServerSetting()) return ServerDatabaseLocation(*server);
    } catch (const std::exception&) {
        // A settings file that cannot be used names no server; the file is all that is known.
    }
    return fileName;
}

}  // namespace qrvn
