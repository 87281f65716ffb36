#pragma once
// The tables and indexes of a store file, as SQLite's schema holds them.
//
// A table is an SQLite table of the same name: its row id, named (rowid INTEGER PRIMARY
// KEY), then the described columns with their declared types (table_shape.h); any tool
// reads it by its columns' own names. An index of table T named N is the SQLite index
// "T:N" (SQLite index names are per file) on the expression qrvn_order_key(C1, C2, ...)
// over N's columns: the joined order key of the record's values (order_key.h,
// sqlite_order_key.h), which SQLite compares byte by byte (collation BINARY). Its
// entries follow that key, then the row id, which keeps records with equal keys in the
// order they were inserted. Every sort and seek in the text order is thus a plain byte
// comparison inside SQLite. Unless it is unique, the index holds the row id (named, so
// that it orders the entries right after the key) and every column of the table after
// the key, so that a listing in its order reads the index alone, never the table's own
// pages. A tool without the function can read the table but not change it, since SQLite
// cannot keep the indexes without it.
// Names are matched without regard to letter case, as SQLite matches them.

#include <optional>
#include <string>
#include <vector>

#include "store/table_descriptor.h"
#include "table_shape.h"

struct sqlite3;

namespace qrvn {

// The file's schema: every object SQLite keeps in it (a row of sqlite_schema), with the
// statement that made it.
struct SchemaObject {
    std::string type;       // "table", "index", "trigger", "view"
    std::string name;
    std::string tableName;  // the table an index or a trigger belongs to; a table's own name
    std::string sql;
};
using Schema = std::vector<SchemaObject>;

// Each function below either only reads the schema or only writes it, so that the
// caller can hold the file to the read and write discipline of sqlite_file.h. Those that
// look for a table or an index, and the check of the whole file, work on the schema as
// ReadSchema read it (one statement, which the file keeps for as long as its read
// transaction lasts, sqlite_file.h): a table's columns are read from the statement that
// made it, which must be CreateTable's, and not asked of SQLite table by table.

// The schema as the transaction open on db sees it, in SQLite's order of its objects.
Schema ReadSchema(sqlite3* db);

// The table matching tableName, if there is one. Its described columns must be there, of
// the described type and at least as wide ("Type mismatch" otherwise); a table of that
// name that CreateTable did not make gives "Database needs repair", with the cause
// VerifySchema gives.
std::optional<TableShape> FindTable(const Schema& schema, const std::string& tableName, const TableDescriptor& layout);
// Creates table tableName with the described columns, unless it exists already.
void CreateTable(sqlite3* db, const std::string& tableName, const TableDescriptor& layout);
// Creates table tableName with the columns named and declared as given (an earlier
// format's table carried forward, earlier_formats.h), unless it exists already.
void CreateTableOfColumns(sqlite3* db, const std::string& tableName, const std::vector<ExistingColumn>& columns);

// The table's index whose name matches indexName, if any. An index of the table's
// naming that is not made as above gives "Database needs repair"; one over a column that
// is not described, "Type mismatch".
std::optional<IndexShape> FindIndex(const Schema& schema, const TableShape& table, const std::string& indexName);
// Creates index indexName over the named described columns ("Type mismatch" for none, or
// for a name that matches no described column).
void CreateTableIndex(sqlite3* db, const TableShape& table, const std::string& indexName, bool unique,
                      const std::vector<std::string>& columnNames);
void DropIndex(sqlite3* db, const IndexShape& index);
// Drops old, when there is one, and creates index indexName as CreateTableIndex does, in
// one transaction of its own: rolled back on a failure.
void ReplaceTableIndex(sqlite3* db, const TableShape& table, const std::optional<IndexShape>& old,
                       const std::string& indexName, bool unique, const std::vector<std::string>& columnNames);

// Checks that the file holds nothing but what the store makes: tables made by
// CreateTable (of any described columns: the store keeps more than one table) and
// their indexes made by CreateTableIndex, each exactly as the store writes it, and
// nothing else (no trigger, view, other table or index, nor one changed by another
// tool). "Database needs repair" otherwise, with the first object found as its cause:
// "the file holds trigger "t", which the store did not make".
void VerifySchema(const Schema& schema);

// The key expression of index: qrvn_order_key over its columns, as its queries name it.
std::string KeyExpression(const TableShape& table, const IndexShape& index);

}  // namespace qrvn
