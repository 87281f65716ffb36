#include "catalog.h"

#include <string_view>

#include "sqlite_order_key.h"
#include "sqlite_statement.h"
#include "store/store_error.h"
#include "text_order.h"

namespace qrvn {

namespace {

std::optional<std::string> ExistingTableName(sqlite3* db, const std::string& tableName) {
    sqlite::Statement query(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    sqlite::StatementRun run(query);
    query.Bind(1, tableName);
    if (!query.Step()) return std::nullopt;
    return std::string(query.Text(0));
}

// The names of the table's stored generated columns.
std::vector<std::string> GeneratedColumns(sqlite3* db, const std::string& tableName) {
    constexpr int kStoredGenerated = 3;  // pragma table_xinfo's "hidden" for a stored generated column
    sqlite::Statement query(db, "SELECT name FROM pragma_table_xinfo(?1) WHERE hidden = ?2");
    sqlite::StatementRun run(query);
    query.Bind(1, tableName);
    query.Bind(2, std::int64_t{kStoredGenerated});
    std::vector<std::string> names;
    while (query.Step()) names.emplace_back(query.Text(0));
    return names;
}

// Matches the described columns to the table's, checking each and its key column.
TableShape ShapeOf(sqlite3* db, const std::string& tableName, const TableDescriptor& layout) {
    sqlite::Statement query(db, "SELECT name, type FROM pragma_table_info(?1)");
    sqlite::StatementRun run(query);
    query.Bind(1, tableName);
    std::vector<ExistingColumn> existing;
    while (query.Step()) existing.push_back({std::string(query.Text(0)), std::string(query.Text(1))});
    return MatchDescribedColumns(tableName, layout, existing, GeneratedColumns(db, tableName));
}

}  // namespace

std::optional<TableShape> FindTable(sqlite3* db, const std::string& tableName, const TableDescriptor& layout) {
    const std::optional<std::string> existing = ExistingTableName(db, tableName);
    if (!existing) return std::nullopt;
    return ShapeOf(db, *existing, layout);
}

void CreateTable(sqlite3* db, const std::string& tableName, const TableDescriptor& layout) {
    if (layout.Columns().empty()) throw StoreError(StoreCode::TypeMismatch);
    std::string sql = "CREATE TABLE IF NOT EXISTS " + sqlite::QuotedName(tableName) + " (";
    for (const ColumnLayout& column : layout.Columns()) {
        sql += sqlite::QuotedName(column.name) + " " + DeclaredType(column) + ", ";
    }
    for (const ColumnLayout& column : layout.Columns()) {
        if (&column != &layout.Columns().front()) sql += ", ";
        sql += sqlite::QuotedName(KeyColumnName(column.name)) + " TEXT GENERATED ALWAYS AS (" +
               sqlite::OrderKeyFunction + "(" + sqlite::QuotedName(column.name) + ")) STORED";
    }
    sqlite::Execute(db, (sql + ")").c_str());
}

std::optional<IndexShape> FindIndex(sqlite3* db, const TableShape& table, const std::string& indexName) {
    const std::string prefix = StoredIndexPrefix(table);
    sqlite::Statement query(db, "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?1");
    std::optional<IndexShape> found;
    {
        sqlite::StatementRun run(query);
        query.Bind(1, table.name);
        while (query.Step()) {
            const std::string_view name = query.Text(0);
            if (name.starts_with(prefix) && SameName(name.substr(prefix.size()), indexName)) {
                found = IndexShape{std::string(name.substr(prefix.size())), std::string(name), {}};
                break;
            }
        }
    }
    if (!found) return std::nullopt;
    sqlite::Statement columns(db, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
    sqlite::StatementRun run(columns);
    columns.Bind(1, found->storedName);
    while (columns.Step()) {
        const auto column = DescribedColumn(table.keyNames, columns.Text(0));
        if (!column) throw StoreError(StoreCode::TypeMismatch);
        found->keyColumns.push_back(*column);
    }
    if (found->keyColumns.empty()) throw StoreError(StoreCode::NeedsRepair);
    return found;
}

void CreateTableIndex(sqlite3* db, const TableShape& table, const std::string& indexName, bool unique,
                      const std::vector<std::string>& columnNames) {
    const std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                            sqlite::QuotedName(StoredIndexName(table, indexName)) + " ON " +
                            sqlite::QuotedName(table.name) + " (" +
                            sqlite::NameList(IndexKeyColumns(table, columnNames)) + ")";
    sqlite::Execute(db, sql.c_str());
}

void DropIndex(sqlite3* db, const IndexShape& index) {
    sqlite::Execute(db, ("DROP INDEX " + sqlite::QuotedName(index.storedName)).c_str());
}

}  // namespace qrvn
