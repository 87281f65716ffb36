#pragma once
// The tables and indexes of the store on a database server, as the server's catalog
// holds them (the naming rules shared with the store file: table_shape.h).
//
// A table is a table of the connection's schema (pg_connection.h) whose first column is
// "row:id", a bigint identity and the primary key: the record's row id, which orders
// records with equal keys in the order they were inserted and serves the null index.
// Its described columns follow, each a bytea NOT NULL carrying its declared type as its
// comment: a value is its bytes, every character code from 0 to 255 kept as it is,
// whatever the database's encoding. Then the key column "C:key" of each, a bytea NOT
// NULL holding the order key of C's value (order_key.h), written by the store with
// every insert and update; the server compares bytea byte by byte, shorter first,
// which is the text order. (No collation of the server gives that order: each folds
// letter case into equality or ranks characters otherwise, or keeps trailing blanks.)
// The table's comment names the encoding of its order keys ("qrvn order keys " and a
// digest of the keys of every character): a table without it, or whose keys an earlier
// encoding wrote, has its keys written again by its owner's session, or else gives
// "Database needs repair" (pg_earlier_keys.h).
// An index of table T named N is the index "T:N" over the key columns of N's columns
// and then "row:id" (a unique index: the key columns alone).
//
// A tool that reads the table sees every column by its own name; a tool that writes
// must write the key columns as the store does, or the indexes misplace its rows.
//
// Names are matched without regard to letter case. The server cuts names longer than 63
// bytes, so a table, column or stored index name that long is refused with "Bad file
// name or number" rather than created under another name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pg_connection.h"
#include "store/table_descriptor.h"
#include "table_shape.h"

namespace qrvn::pg {

inline constexpr const char* RowIdColumn = "row:id";

// The names quoted as identifiers, separated by commas.
std::string QuotedList(const Connection& connection, const std::vector<std::string>& names,
                       std::string_view suffix = "");

// The table matching tableName, if there is one. Checked as the store file checks it
// (catalog.h): "Type mismatch" or "Database needs repair"; a table the connection's role
// may not read gives "Bad file name or number".
std::optional<TableShape> FindTable(Connection& connection, const std::string& tableName,
                                    const TableDescriptor& layout);
// Creates table tableName with the described columns, in one transaction. A schema the
// role may not create tables in gives "Bad file name or number"; a table created by
// another program meanwhile gives "Bad file mode".
void CreateTable(Connection& connection, const std::string& tableName, const TableDescriptor& layout);

// The table's index whose name matches indexName, if any.
std::optional<IndexShape> FindIndex(Connection& connection, const TableShape& table, const std::string& indexName);
// Creates index indexName over the named described columns ("Type mismatch" for none, or
// for a name that matches no described column).
void CreateTableIndex(Connection& connection, const TableShape& table, const std::string& indexName, bool unique,
                      const std::vector<std::string>& columnNames);
void DropIndex(Connection& connection, const IndexShape& index);
// Drops old, when there is one, and creates index indexName as CreateTableIndex does, in
// one transaction.
void ReplaceTableIndex(Connection& connection, const TableShape& table, const std::optional<IndexShape>& old,
                       const std::string& indexName, bool unique, const std::vector<std::string>& columnNames);

// Whether the schema holds a table of the store.
bool HasStoreTables(Connection& connection);
// Drops every table of the store in the schema, in one transaction, unless a program
// has one open ("Database in use by another program", and nothing changes).
void DropStoreTables(Connection& connection);

}  // namespace qrvn::pg
