#include "catalog.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

#include "sqlite_order_key.h"
#include "sqlite_statement.h"
#include "store/store_error.h"
#include "text_order.h"

namespace qrvn {

namespace {

// A quoted name at the start of text, as QuotedName writes it, with its quotes undone;
// text goes on after it. Nothing when text does not start with one.
std::optional<std::string> ReadQuotedName(std::string_view& text) {
    if (!text.starts_with('"')) return std::nullopt;
    std::string name;
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text[at] != '"') {
            name.push_back(text[at]);
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
            name.push_back('"');
            ++at;
        } else {
            text.remove_prefix(at + 1);
            return name;
        }
    }
    return std::nullopt;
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
        std::optional<std::string> name = ReadQuotedName(rest);
        if (!name) return std::nullopt;
        names.push_back(*std::move(name));
        if (rest.starts_with(")")) return names;
        if (!rest.starts_with(", ")) return std::nullopt;
        rest.remove_prefix(2);
    }
}

// The columns after the row id that sql, the statement that made table tableName,
// declares, when it is written as CreateTable writes it: each quoted name, then its type
// up to the type's closing parenthesis (every type DeclaredType gives ends with one).
// Nothing when it is not; whether it is CreateTable's statement exactly, IsStoreTable
// tells.
std::optional<std::vector<ExistingColumn>> DeclaredColumnsOf(const std::string& tableName, std::string_view sql) {
    const std::string opening = "CREATE TABLE " + sqlite::QuotedName(tableName) + " (rowid INTEGER PRIMARY KEY";
    if (!sql.starts_with(opening)) return std::nullopt;
    std::string_view rest = sql.substr(opening.size());
    std::vector<ExistingColumn> columns;
    while (rest.starts_with(", ")) {
        rest.remove_prefix(2);
        std::optional<std::string> name = ReadQuotedName(rest);
        const std::size_t typeEnd = rest.find(')');
        if (!name || !rest.starts_with(' ') || typeEnd == std::string_view::npos) return std::nullopt;
        columns.push_back({*std::move(name), std::string(rest.substr(1, typeEnd))});
        rest.remove_prefix(typeEnd + 1);
    }
    return columns;
}

// Whether sql is how the store makes table name: CreateTable's definition of its
// columns, each of a type DeclaredType gives.
bool IsStoreTable(const std::vector<ExistingColumn>& columns, const std::string& name, std::string_view sql) {
    const bool typesKnown = std::all_of(columns.begin(), columns.end(), [](const ExistingColumn& column) {
        return IsDeclaredType(column.declaredType);
    });
    return typesKnown && !columns.empty() && sql == "CREATE TABLE " + TableDefinition(name, columns);
}

// Whether sql is how the store makes index name of table tableName, whose columns are
// columns: CreateTableIndex's statement for the key columns it names (unique when it
// says so).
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
    return sql == IndexStatement(table, name.substr(prefix.size()), sql.starts_with("CREATE UNIQUE "), keyColumns);
}

// The columns that table, an object of the schema, declares after its row id, when it is
// a table that CreateTable made.
std::optional<std::vector<ExistingColumn>> StoreTableColumns(const SchemaObject& table) {
    if (table.type != "table" || table.name.starts_with("sqlite_")) return std::nullopt;
    std::optional<std::vector<ExistingColumn>> columns = DeclaredColumnsOf(table.name, table.sql);
    if (!columns || !IsStoreTable(*columns, table.name, table.sql)) return std::nullopt;
    return columns;
}

// The table of schema whose name matches tableName, as SQLite matches names: its place
// in schema, or schema.size() when there is none.
std::size_t TableNamed(const Schema& schema, std::string_view tableName) {
    const auto table = std::find_if(schema.begin(), schema.end(), [&](const SchemaObject& object) {
        return object.type == "table" && SameName(object.name, tableName);
    });
    return static_cast<std::size_t>(table - schema.begin());
}

StoreError NotMadeByStore(const SchemaObject& object) {
    return StoreError(StoreCode::NeedsRepair,
                      "the file holds " + object.type + " " + sqlite::QuotedName(object.name) + ", which the store did not make");
}

}  // namespace

Schema ReadSchema(sqlite3* db) {
    sqlite::Statement query(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
    sqlite::StatementRun run(query);
    Schema schema;
    while (query.Step()) {
        schema.push_back({std::string(query.Text(0)), std::string(query.Text(1)), std::string(query.Text(2)),
                          std::string(query.Text(3))});
    }
    return schema;
}

void VerifySchema(const Schema& schema) {
    // The columns of each table the store made, at the table's place, read once; then
    // every object in the schema's order, each index against its table's columns.
    std::vector<std::optional<std::vector<ExistingColumn>>> tableColumns(schema.size());
    for (std::size_t at = 0; at < schema.size(); ++at) tableColumns[at] = StoreTableColumns(schema[at]);
    for (std::size_t at = 0; at < schema.size(); ++at) {
        const SchemaObject& object = schema[at];
        bool made = tableColumns[at].has_value();
        if (object.type == "index") {
            const std::size_t table = TableNamed(schema, object.tableName);
            made = table < schema.size() && tableColumns[table] &&
                   IsStoreIndex(*tableColumns[table], object.name, object.tableName, object.sql);
        }
        if (!made) throw NotMadeByStore(object);
    }
}

std::optional<TableShape> FindTable(const Schema& schema, const std::string& tableName, const TableDescriptor& layout) {
    const std::size_t table = TableNamed(schema, tableName);
    if (table == schema.size()) return std::nullopt;
    const std::optional<std::vector<ExistingColumn>> columns = StoreTableColumns(schema[table]);
    if (!columns) throw NotMadeByStore(schema[table]);
    return MatchDescribedColumns(schema[table].name, layout, *columns);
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

std::optional<IndexShape> FindIndex(const Schema& schema, const TableShape& table, const std::string& indexName) {
    const std::string prefix = StoredIndexPrefix(table);
    for (const SchemaObject& object : schema) {
        const std::string_view name = object.name;
        if (object.type != "index" || object.tableName != table.name || !name.starts_with(prefix) ||
            !SameName(name.substr(prefix.size()), indexName)) {
            continue;
        }
        IndexShape found{std::string(name.substr(prefix.size())), object.name, {}};
        const std::optional<std::vector<std::string>> columns = KeyColumnsOf(object.sql);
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
