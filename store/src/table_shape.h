#pragma once
// A table and its indexes as a store found them in its database, whatever kind of
// database that is, and the naming rules both kinds follow.
//
// A table's described columns keep their own names. A column's declared type is
// "CHAR(width)" for fixed-width text and "TYPEn CHAR(width)" for any other type code n.
// An index of table T named N is kept under the name "T:N"; it orders records by the
// order keys (order_key.h) of N's columns, then by row id. A store that keeps the keys
// (the server's) keeps each column C's key in the column "C:key" beside it, and its
// indexes over those key columns; the store file computes the keys in its indexes
// instead (catalog.h) and has no key columns. Names are matched without regard to letter
// case (SameName).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/table_descriptor.h"

namespace qrvn {

struct TableShape {
    std::string name;                      // as created
    std::vector<std::string> columnNames;  // as created, one per described column
    std::vector<std::string> keyNames;     // the key column of each described column; none in a store file
    std::vector<std::size_t> widths;       // as described
    // On a server, the versions of the catalog's rows holding the table's expressions as
    // the store last compared them (pg_found_table.h); empty in a store file.
    std::string expressionRows = {};

    std::size_t RecordLength() const;
};

struct IndexShape {
    std::string name;                     // as created; empty for the null index
    std::string storedName;               // "T:N" as the database keeps it; empty for the null index
    std::vector<std::size_t> keyColumns;  // positions among the described columns, in key order

    bool IsNull() const { return keyColumns.empty(); }
};

// The key column of the column named columnName.
std::string KeyColumnName(std::string_view columnName);
// The declared type of a described column.
std::string DeclaredType(const ColumnLayout& column);
// Whether declared is a type that DeclaredType gives.
bool IsDeclaredType(std::string_view declared);
// The width a type that DeclaredType gives declares; nothing for any other declaration.
std::optional<std::size_t> DeclaredWidth(std::string_view declared);
// The stored name of table's index indexName ("T:N"), and the prefix every stored name
// of table's indexes begins with ("T:").
std::string StoredIndexName(const TableShape& table, std::string_view indexName);
std::string StoredIndexPrefix(const TableShape& table);

// A column of an existing table: its name and declared type as the database holds them.
struct ExistingColumn {
    std::string name;
    std::string declaredType;
};

// The shape of the existing table tableName, its described columns matched by name among
// columns, and their key columns among keyColumns. A described column that is missing,
// of another type or narrower than described gives "Type mismatch"; a described column
// without its key column "Database needs repair".
TableShape MatchDescribedColumns(const std::string& tableName, const TableDescriptor& layout,
                                 const std::vector<ExistingColumn>& columns,
                                 const std::vector<std::string>& keyColumns);
// The same for a store without key columns (keyNames stays empty).
TableShape MatchDescribedColumns(const std::string& tableName, const TableDescriptor& layout,
                                 const std::vector<ExistingColumn>& columns);

// The position among names of the one matching columnName.
std::optional<std::size_t> DescribedColumn(const std::vector<std::string>& names, std::string_view columnName);

// The key column names of the first count columns of index, in key order.
std::vector<std::string> IndexKeyNames(const TableShape& table, const IndexShape& index, std::size_t count);

// The positions among the described columns of the columns named columnNames, in their
// order: the columns of a new index ("Type mismatch" for none, or for a name that
// matches no described column).
std::vector<std::size_t> IndexColumns(const TableShape& table, const std::vector<std::string>& columnNames);
// The key column names of those columns, in the same order.
std::vector<std::string> IndexKeyColumns(const TableShape& table, const std::vector<std::string>& columnNames);

}  // namespace qrvn
