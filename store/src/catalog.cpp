#include "catalog.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "sqlite_order_key.h"
#include "sqlite_statement.h"
#include "store/store_error.h"
#include "text_order.h"

namespace qrvn {

namespace {

constexpr char kIndexNameSeparator = ':';
constexpr const char* kKeyColumnSuffix = ":key";

std::string KeyColumnName(std::string_view columnName) { return std::string(columnName) + kKeyColumnSuffix; }

std::string DeclaredType(const ColumnLayout& column) {
    std::string declared = column.type == FixedTextType ? "" : "TYPE" + std::to_string(column.type) + " ";
    return declared + "CHAR(" + std::to_string(column.width) + ")";
}

struct ColumnType {
    unsigned type = 0;
    unsigned width = 0;
};

// Reads the number at the start of text into value; what follows it, or nothing.
std::optional<std::string_view> ReadNumber(std::string_view text, unsigned& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    return text.substr(static_cast<std::size_t>(end - text.data()));
}

// The type code and width of a column declared by DeclaredType; nothing for any other
// declaration.
std::optional<ColumnType> ParseDeclaredType(std::string_view declared) {
    ColumnType parsed{FixedTextType, 0};
    if (declared.starts_with("TYPE")) {
        const auto rest = ReadNumber(declared.substr(4), parsed.type);
        if (!rest || !rest->starts_with(' ')) return std::nullopt;
        declared = rest->substr(1);
    }
    if (!declared.starts_with("CHAR(")) return std::nullopt;
    const auto rest = ReadNumber(declared.substr(5), parsed.width);
    if (!rest || *rest != ")") return std::nullopt;
    return parsed;
}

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
    struct Existing {
        std::string name;
        std::optional<ColumnType> type;
    };
    std::vector<Existing> existing;
    while (query.Step()) existing.push_back({std::string(query.Text(0)), ParseDeclaredType(query.Text(1))});

    const std::vector<std::string> generated = GeneratedColumns(db, tableName);
    TableShape shape{tableName, {}, {}, {}};
    for (const ColumnLayout& column : layout.Columns()) {
        auto match = std::find_if(existing.begin(), existing.end(),
                                  [&](const Existing& candidate) { return SameName(candidate.name, column.name); });
        if (match == existing.end() || !match->type || match->type->type != column.type ||
            match->type->width < column.width) {
            throw StoreError(StoreCode::TypeMismatch);
        }
        const auto key = std::find_if(generated.begin(), generated.end(), [&](const std::string& candidate) {
            return SameName(candidate, KeyColumnName(match->name));
        });
        if (key == generated.end()) throw StoreError(StoreCode::NeedsRepair);
        shape.columnNames.push_back(match->name);
        shape.keyNames.push_back(*key);
        shape.widths.push_back(column.width);
    }
    return shape;
}

std::string IndexPrefix(const TableShape& table) { return table.name + kIndexNameSeparator; }

// The position among the described columns of the column named columnName (of its key
// column, with names the key columns' names).
std::optional<std::size_t> DescribedColumn(const std::vector<std::string>& names, std::string_view columnName) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (SameName(names[i], columnName)) return i;
    }
    return std::nullopt;
}

}  // namespace

std::size_t TableShape::RecordLength() const {
    std::size_t length = 0;
    for (const std::size_t width : widths) length += width;
    return length;
}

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
    const std::string prefix = IndexPrefix(table);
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
    columns.Bind(1, found->sqliteName);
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
    if (columnNames.empty()) throw StoreError(StoreCode::TypeMismatch);
    std::string keys;
    for (const std::string& columnName : columnNames) {
        const auto column = DescribedColumn(table.columnNames, columnName);
        if (!column) throw StoreError(StoreCode::TypeMismatch);
        keys += (keys.empty() ? "" : ", ") + sqlite::QuotedName(table.keyNames[*column]);
    }
    const std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                            sqlite::QuotedName(IndexPrefix(table) + indexName) + " ON " +
                            sqlite::QuotedName(table.name) + " (" + keys + ")";
    sqlite::Execute(db, sql.c_str());
}

void DropIndex(sqlite3* db, const IndexShape& index) {
    sqlite::Execute(db, ("DROP INDEX " + sqlite::QuotedName(index.sqliteName)).c_str());
}

}  // namespace qrvn
