#pragma once
// The tables and indexes of a store file, as SQLite's schema holds them.
//
// A table is an SQLite table of the same name whose columns carry their declared types
// (table_shape.h). Each column C is followed by its key column "C:key", generated and
// stored by SQLite from C with the function qrvn_order_key (sqlite_order_key.h): the
// order key of C's value (order_key.h), a TEXT that SQLite compares byte by byte
// (collation BINARY), which is the text order. An index of table T named N is the
// SQLite index "T:N" (SQLite index names are per file) over the key columns of N's
// columns; its rows follow those keys, then the row id, which keeps records with equal
// keys in the order they were inserted. Every sort and seek in the text order is thus
// a plain byte comparison inside SQLite, and a tool that knows nothing of the store can
// read the table by its columns' own names.
// Names are matched without regard to letter case, as SQLite matches them.

#include <optional>
#include <string>
#include <vector>

#include "store/table_descriptor.h"
#include "table_shape.h"

struct sqlite3;

namespace qrvn {

// Each function below either only reads the schema or only writes it, so that the
// caller can hold the file to the read and write discipline of sqlite_file.h.

// The table matching tableName, if there is one. Its described columns must be there, of
// the described type and at least as wide ("Type mismatch" otherwise), each with its
// key column ("Database needs repair" otherwise).
std::optional<TableShape> FindTable(sqlite3* db, const std::string& tableName, const TableDescriptor& layout);
// Creates table tableName with the described columns, unless it exists already.
void CreateTable(sqlite3* db, const std::string& tableName, const TableDescriptor& layout);

// The table's index whose name matches indexName, if any.
std::optional<IndexShape> FindIndex(sqlite3* db, const TableShape& table, const std::string& indexName);
// Creates index indexName over the named described columns ("Type mismatch" for none, or
// for a name that matches no described column).
void CreateTableIndex(sqlite3* db, const TableShape& table, const std::string& indexName, bool unique,
                      const std::vector<std::string>& columnNames);
void DropIndex(sqlite3* db, const IndexShape& index);

}  // namespace qrvn
