#pragma once
// The server store: a table on a database server reached through libpq
// (pg_connection.h, pg_catalog.h, pg_records.h, pg_ordered_rows.h, pg_bulk_copy.h),
// named by a setting that is a libpq connection string or URI.

#include <memory>
#include <string>

#include "opened_table.h"
#include "store/table_descriptor.h"

namespace qrvn {

// Opens table tableName on the server that setting names, creating the table when it is
// missing (OpenTable in store.h).
std::unique_ptr<OpenedTable> OpenServerTable(const std::string& setting, const std::string& tableName,
                                             const TableDescriptor& layout);

// Whether the server holds a table of the store: false only when the server, reached,
// holds none.
bool ServerDatabaseExists(const std::string& setting);

// Drops every table of the store on the server, unless a program has one open.
void DeleteServerDatabase(const std::string& setting);

// The server's host, port and database as setting names them (libpq's defaults for
// what it leaves out, where libpq knows them), never a user or password.
std::string ServerDatabaseLocation(const std::string& setting);

}  // namespace qrvn
