#pragma once
// The tables and indexes of a store file, as SQLite's schema holds them.
//
// A table is an SQLite table of the same name whose columns are declared "CHAR(width)"
// for fixed-width text ("TYPEn CHAR(width)" for any other type code n), each with the
// collation QRVN (the text order), so that every comparison, sort and index on them
// follows the text order. An index of table T named N is the SQLite index "T:N" (SQLite
// index names are per file); its rows follow the key columns, then the row id, which
// keeps records with equal keys in the order they were inserted.
// Names are matched without regard to letter case, as SQLite matches them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "store/table_descriptor.h"

struct sqlite3;

namespace qrvn {

struct TableShape {
    std::string name;                      // as created
    std::vector<std::string> columnNames;  // as created, one per described column
    std::vector<std::size_t> widths;       // as described

    std::size_t RecordLength() const;
};

struct IndexShape {
    std::string name;                     // as created; empty for the null index
    std::string sqliteName;               // empty for the null index
    std::vector<std::size_t> keyColumns;  // positions among the described columns, in key order

    bool IsNull() const { return keyColumns.empty(); }
};

// The table tableName, created with the described columns when missing. An existing
// table's described columns must be there, of the described type and at least as wide
// ("Type mismatch" otherwise).
TableShape OpenTableShape(sqlite3* db, const std::string& tableName, const TableDescriptor& layout);

// The table's index whose name matches indexName, if any.
std::optional<IndexShape> FindIndex(sqlite3* db, const TableShape& table, const std::string& indexName);

// Creates index indexName over the named described columns ("Type mismatch" for a
// name that matches none, "Bad file mode" when the index exists already).
void CreateTableIndex(sqlite3* db, const TableShape& table, const std::string& indexName, bool unique,
                      const std::vector<std::string>& columnNames);

// Removes the index ("Index not found" when there is none of that name).
void DeleteTableIndex(sqlite3* db, const TableShape& table, const std::string& indexName);

}  // namespace qrvn
