#pragma once
// A store file built aside (OpenTableAside, PutAsideInPlace in store.h): a database file
// of its own beside the database file, named after it with ".build" added, made and
// filled as any store file, and renamed over the database file when it is complete
// (database_files.h, ReplaceDatabase).

#include <memory>
#include <string>

#include "opened_table.h"
#include "store/table_descriptor.h"

namespace qrvn {

// Opens table tableName of the file built aside for the database file path. The first
// call for path in this program refuses while a program has the database open ("Database
// in use by another program") and removes what an earlier build left aside (refused the
// same way while another program builds).
std::unique_ptr<OpenedTable> OpenSqliteTableAside(const std::string& path, const std::string& tableName,
                                                  const TableDescriptor& layout);

// Renames the file built aside for path over it (ReplaceDatabase), writing the old
// file's log into the old file first ("File already open" while this program still has
// the build open).
void PutSqliteDatabaseInPlace(const std::string& path);

// Removes the file built aside for path, when this program began one.
void RemoveSqliteDatabaseAside(const std::string& path);

}  // namespace qrvn
