#pragma once
// Where a program's databases live, and the kind of store that serves each: the tables
// are on the database server that the server setting names (database_setting.h,
// pg_table.h) when there is one, whatever file name a program gives; otherwise each
// database is a file of the embedded store (sqlite_table.h).

#include <memory>
#include <string>

#include "opened_table.h"
#include "store/table_descriptor.h"

namespace qrvn {

// Opens table tableName of the database named fileName (OpenTable in store.h).
std::unique_ptr<OpenedTable> OpenDatabaseTable(const std::string& fileName, const std::string& tableName,
                                               const TableDescriptor& layout);

// Opens table tableName of the database built aside for the database named fileName,
// and puts that database in place (OpenTableAside, PutAsideInPlace in store.h).
std::unique_ptr<OpenedTable> OpenDatabaseTableAside(const std::string& fileName, const std::string& tableName,
                                                    const TableDescriptor& layout);
void PutDatabaseAsideInPlace(const std::string& fileName);
// Removes that database (DiscardAside in store.h; this one may throw).
void DiscardDatabaseAside(const std::string& fileName);

}  // namespace qrvn
