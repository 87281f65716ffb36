#include "catalog.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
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

// Matches the described columns to the table's, checking each.
TableShape ShapeOf(sqlite3* db, const std::string& tableName, const TableDescriptor& layout) {
    sqlite::Statement query(db, "SELECT name, type FROM pragma_table_info(?1)");
    sqlite::StatementRun run(query);
    query.Bind(1, tableName);
    std::vector<ExistingColumn> existing;
    while (query.Step()) existing.push_back({std::string(query.Text(0)), std::string(query.Text(1))});
    return MatchDescribedColumns(tableName, layout, existing);
}

// A table's definition after "CREATE TABLE ": its name, then the row id and the columns
// with their declared types.
std::string TableDefinition(const std::string& tableName, const std::vector<ExistingColumn>& columns) {
    std::string sql = sqlite::QuotedName(tableName) + " (rowid INTEGER PRIMARY KEY";
    for (const ExistingColumn& column : columns) sql += ", " + sqlite::QuotedName(column.name) + " " + column.declaredType;
    return sql + ")";
}

std::string KeyExpressionOver(const TableShape& table, const std::vector<std::size_t>& columns) {
    std::vector<std::string> names;
    for (const std::size_t column : columns) names.push_back(table.columnNames[column]);
    return std::string(sqlite::OrderKeyFunction) + "(" + sqlite::NameList(names) + ")";
}

// The statement that creates index indexName of table over the described columns at
// keyColumns, as the schema keeps it.
std::string IndexStatement(const TableShape& table, const std::string& indexName, bool unique,
                           const std::vector<std::size_t>& keyColumns) {
    std::string columns = KeyExpressionOver(table, keyColumns);
    // A unique index holds the key alone: what follows it would take part in uniqueness.
    if (!unique) columns += ", rowid, " + sqlite::NameList(table.columnNames);
    return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
           sqlite::QuotedName(StoredIndexName(table, indexName)) + " ON " + sqlite::QuotedName(table.name) + " (" +
           columns + ")";
}

// The column names inside the key expression of an index's SQL, as CreateTableIndex
// wrote it: the quoted names between "qrvn_order_key(" and the next ")"; nothing when
// the SQL is not so made.
std::optional<std::vector<std::string>> KeyColumnsOf(std::string_view sql) {
    const std::string opening = std::string(sqlite::OrderKeyFunction) + "(";
    const std::size_t start = sql.find(opening);
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view rest = sql.substr(start + opening.size());
    std::vector<std::string> names;
    for (;;) {
        if (!rest.starts_with('"')) return std::nullopt;
        std::string name;
        std::size_t at = 1;
        for (; at < rest.size(); ++at) {
            if (rest[at] != '"') {
                name.push_back(rest[at]);
            } else if (at + 1 < rest.size() && rest[at + 1] == '"') {
                name.push_back('"');
                ++at;
            } else {
                break;
            }
        }
        if (at >= rest.size()) return std::nullopt;
        names.push_back(std::move(name));
        rest = rest.substr(at + 1);
        if (rest.starts_with(")")) return names;
        if (!rest.starts_with(", ")) return std::nullopt;
        rest = rest.substr(2);
    }
}

// The columns of the file's tables after their row id, as the schema declares them,
// each table's read once.
class DeclaredColumns {
public:
    explicit DeclaredColumns(sqlite3* db) : query_(db, "SELECT name, type FROM pragma_table_info(?1) WHERE cid > 0") {}

    const std::vector<ExistingColumn>& Of(const std::string& tableName) {
        const auto known = columns_.find(tableName);
        if (known != columns_.end()) return known->second;
        sqlite::StatementRun run(query_);
        query_.Bind(1, tableName);
        std::vector<ExistingColumn>& columns = columns_[tableName];
        while (query_.Step()) columns.push_back({std::string(query_.Text(0)), std::string(query_.Text(1))});
        return columns;
    }

private:
    sqlite::Statement query_;
    std::map<std::string, std::vector<ExistingColumn>> columns_;
};

// Whether sql is how the store makes table name: CreateTable's definition of its
// columns, each of a type DeclaredType gives.
bool IsStoreTable(const std::vector<ExistingColumn>& columns, const std::string& name, std::string_view sql) {
    const bool typesKnown = std::all_of(columns.begin(), columns.end(), [](const ExistingColumn& column) {
        return IsDeclaredType(column.declaredType);
    });
    return typesKnown && !columns.empty() && sql == "CREATE TABLE " + TableDefinition(name, columns);
}

// Whether sql is how the store makes index name of table tableName, whose columns are
// columns: CreateTableIndex's statement for the key columns it names.
bool IsStoreIndex(const std::vector<ExistingColumn>& columns, const std::string& name, const std::string& tableName,
                  std::string_view sql) {
    TableShape table{tableName, {}, {}, {}};
    for (const ExistingColumn& column : columns) table.columnNames.push_back(column.name);
    const std::string prefix = StoredIndexPrefix(table);
    const std::optional<std::vector<std::string>> keyNames = KeyColumnsOf(sql);
    if (!name.starts_with(prefix) || !keyNames || keyNames->empty()) return false;
    std::vector<std::size_t> keyColumns;
    for (const std::string& keyName : *keyNames) {
        const auto column = DescribedColumn(table.columnNames, keyName);
        if (!column) return false;
        keyColumns.push_back(*column);
    }
    const std::string indexName = name.substr(prefix.size());
    return sql == IndexStatement(table, indexName, true, keyColumns) ||
           sql == IndexStatement(table, indexName, false, keyColumns);
}

}  // namespace

void VerifySchema(sqlite3* db) {
    DeclaredColumns declared(db);
    sqlite::Statement query(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
    sqlite::StatementRun run(query);
    while (query.Step()) {
        const std::string type(query.Text(0));
        const std::string name(query.Text(1));
        const std::string table(query.Text(2));
        const std::string_view sql = query.Text(3);
        const bool made = type == "table"   ? !name.starts_with("sqlite_") && IsStoreTable(declared.Of(table), name, sql)
                          : type == "index" ? IsStoreIndex(declared.Of(table), name, table, sql)
                                            : false;
        if (!made) {
            throw StoreError(StoreCode::NeedsRepair,
                             "the file holds " + type + " " + sqlite::QuotedName(name) + ", which the store did not make");
        }
    }
}

std::optional<TableShape> FindTable(sqlite3* db, const std::string& tableName, const TableDescriptor& layout) {
    const std::optional<std::string> existing = ExistingTableName(db, tableName);
    if (!existing) return std::nullopt;
    return ShapeOf(db, *existing, layout);
}

void CreateTable(sqlite3* db, const std::string& tableName, const TableDescriptor& layout) {
    if (layout.Columns().empty()) throw StoreError(StoreCode::TypeMismatch);
    std::vector<ExistingColumn> columns;
    for (const ColumnLayout& column : layout.Columns()) columns.push_back({column.name, DeclaredType(column)});
    CreateTableOfColumns(db, tableName, columns);
}

void CreateTableOfColumns(sqlite3* db, const std::string& tableName, const std::vector<ExistingColumn>& columns) {
    sqlite::Execute(db, ("CREATE TABLE IF NOT EXISTS " + TableDefinition(tableName, columns)).c_str());
}

std::optional<IndexShape> FindIndex(sqlite3* db, const TableShape& table, const std::string& indexName) {
    const std::string prefix = StoredIndexPrefix(table);
    sqlite::Statement query(db, "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?1");
    sqlite::StatementRun run(query);
    query.Bind(1, table.name);
    while (query.Step()) {
        const std::string_view name = query.Text(0);
        if (!name.starts_with(prefix) || !SameName(name.substr(prefix.size()), indexName)) continue;
        IndexShape found{std::string(name.substr(prefix.size())), std::string(name), {}};
        const std::optional<std::vector<std::string>> columns = KeyColumnsOf(query.Text(1));
        if (!columns || columns->empty()) throw StoreError(StoreCode::NeedsRepair);
        for (const std::string& columnName : *columns) {
            const auto column = DescribedColumn(table.columnNames, columnName);
            if (!column) throw StoreError(StoreCode::TypeMismatch);
            found.keyColumns.push_back(*column);
        }
        return found;
    }
    return std::nullopt;
}

void CreateTableIndex(sqlite3* db, const TableShape& table, const std::string& indexName, bool unique,
                      const std::vector<std::string>& columnNames) {
    sqlite::Execute(db, IndexStatement(table, indexName, unique, IndexColumns(table, columnNames)).c_str());
}

void DropIndex(sqlite3* db, const IndexShape& index) {
    sqlite::Execute(db, ("DROP INDEX " + sqlite::QuotedName(index.storedName)).c_str());
}

void ReplaceTableIndex(sqlite3* db, const TableShape& table, const std::optional<IndexShape>& old,
                       const std::string& indexName, bool unique, const std::vector<std::string>& columnNames) {
    sqlite::Execute(db, "BEGIN IMMEDIATE");
    try {
        if (old) DropIndex(db, *old);
        CreateTableIndex(db, table, indexName, unique, columnNames);
        sqlite::Execute(db, "COMMIT");
    } catch (...) {
        sqlite::RollBackIfOpen(db);
        throw;
    }
}

std::string KeyExpression(const TableShape& table, const IndexShape& index) {
    return KeyExpressionOver(table, index.keyColumns);
}

}  // namespace qrvn
