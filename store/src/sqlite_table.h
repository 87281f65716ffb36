#pragma once
// The embedded store: a table in a database file of its own format over SQLite
// (sqlite_file.h, catalog.h, records.h, cursor.h).

#include <memory>
#include <string>

#include "opened_table.h"
#include "store/table_descriptor.h"

namespace qrvn {

// Opens table tableName of database file path, creating the file and the table when
// they are missing (OpenTable in store.h).
std::unique_ptr<OpenedTable> OpenSqliteTable(const std::string& path, const std::string& tableName,
                                             const TableDescriptor& layout);

// Whether an ordinary file is at path (not a symbolic link).
bool SqliteDatabaseExists(const std::string& path);

// Removes the database file at path and the files SQLite keeps beside it, unless a
// program, this one included, has it open ("Database in use by another program").
void DeleteSqliteDatabase(const std::string& path);

}  // namespace qrvn
