#include "catalog.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "sqlite_statement.h"
#include "store/store_error.h"
#include "text_order.h"

namespace qrvn {

namespace {

constexpr char kIndexNameSeparator = ':';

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

// Matches the described columns to the table's, checking each.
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

    TableShape shape{tableName, {}, {}};
    for (const ColumnLayout& column : layout.Columns()) {
        auto match = std::find_if(existing.begin(), existing.end(),
                                  [&](const Existing& candidate) { return SameName(candidate.name, column.name); });
        if (match == existing.end() || !match->type || match->type->type != column.type ||
            match->type->width < column.width) {
            throw StoreError(StoreCode::TypeMismatch);
        }
        shape.columnNames.push_back(match->name);
        shape.widths.push_back(column.width);
    }
    return shape;
}

std::string IndexPrefix(const TableShape& table) { return table.name + kIndexNameSeparator; }

std::optional<std::size_t> DescribedColumn(const TableShape& table, std::string_view columnName) {
    for (std::size_t i = 0; i < table.columnNames.size(); ++i) {
        if (SameName(table.columnNames[i], columnName)) return i;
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
        if (&column != &layout.Columns().front()) sql += ", ";
        sql += sqlite::QuotedName(column.name) + " " + DeclaredType(column) + " COLLATE QRVN";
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
        const auto column = DescribedColumn(table, columns.Text(0));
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
        const auto column = DescribedColumn(table, columnName);
        if (!column) throw StoreError(StoreCode::TypeMismatch);
        keys += (keys.empty() ? "" : ", ") + sqlite::QuotedName(table.columnNames[*column]);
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
