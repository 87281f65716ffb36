/*
 * Matches a described table layout against the columns an existing database reports, and holds the
 * naming rules for declared types, key columns and stored index names. Declared types are written
 * by DeclaredType and read back by ParseDeclaredType, which accepts only that exact spelling.
 * MatchDescribedColumns resolves each described column by SameName and checks its type and width,
 * and the four-argument form then finds each column's key column. The index helpers turn column
 * names into positions among the described columns, and positions into key column names.
 */
#include "table_shape.h"

#include <algorithm>
#include <charconv>

#include "store/store_error.h"
#include "text_order.h"

namespace qrvn {

namespace {

constexpr char kIndexNameSeparator = ':';
constexpr const char* kKeyColumnSuffix = ":key";

struct ColumnType {
    unsigned type = 0;
    unsigned width = 0;
};

// Reads the number at the start of text into value; what follows it, or nothing.
std::optional<std::string_view> ReadNumber(std::string_view text, unsigned& value) {
    // from_chars reads plain decimal digits only, so a sign, a leading blank or no digits fails;
    // the rest begins right after the last digit read.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    return text.substr(static_cast<std::size_t>(end - text.data()));
}

// The type code and width of a column declared by DeclaredType; nothing for any other
// declaration.
std::optional<ColumnType> ParseDeclaredType(std::string_view declared) {
    // Without the TYPE prefix the type is fixed-width text: "CHAR(25)" gives that type and width
    // 25, "TYPE9 CHAR(10)" gives type 9 and width 10.
    ColumnType parsed{FixedTextType, 0};
    if (declared.starts_with("TYPE")) {
        const auto rest = ReadNumber(declared.substr(4), parsed.type);
        // Exactly one blank must separate the two parts, so "TYPE9CHAR(10)" and "TYPE9  CHAR(10)"
        // both give nothing.
        if (!rest || !rest->starts_with(' ')) return std::nullopt;
        declared = rest->substr(1);
    }
    if (!declared.starts_with("CHAR(")) return std::nullopt;
    const auto rest = ReadNumber(declared.substr(5), parsed.width);
    // Nothing may follow the closing parenthesis, so "CHAR(10) " gives nothing.
    if (!rest || *rest != ")") return std::nullopt;
    return parsed;
}

}  // namespace

std::size_t TableShape::RecordLength() const {
    std::size_t length = 0;
    for (const std::size_t width : widths) length += width;
    return length;
}

std::string KeyColumnName(std::string_view columnName) { return std::string(columnName) + kKeyColumnSuffix; }

std::string DeclaredType(const ColumnLayout& column) {
    // Fixed-width text gets no prefix, matching ParseDeclaredType's default type, so every
    // declared type written here reads back to the same type and width.
    std::string declared = column.type == FixedTextType ? "" : "TYPE" + std::to_string(column.type) + " ";
    return declared + "CHAR(" + std::to_string(column.width) + ")";
}

bool IsDeclaredType(std::string_view declared) { return ParseDeclaredType(declared).has_value(); }

std::optional<std::size_t> DeclaredWidth(std::string_view declared) {
    const std::optional<ColumnType> type = ParseDeclaredType(declared);
    if (!type) return std::nullopt;
    return type->width;
}

std::string StoredIndexPrefix(const TableShape& table) { return table.name + kIndexNameSeparator; }

std::string StoredIndexName(const TableShape& table, std::string_view indexName) {
    // For table ZIPS and index STATE this gives "ZIPS:STATE".
    return StoredIndexPrefix(table).append(indexName);
}

TableShape MatchDescribedColumns(const std::string& tableName, const TableDescriptor& layout,
                                 const std::vector<ExistingColumn>& columns) {
    TableShape shape{tableName, {}, {}, {}};
    for (const ColumnLayout& column : layout.Columns()) {
        // Described columns are found by SameName, so City matches CITY, and columnNames keeps the
        // database's spelling rather than the layout's.
        const auto match = std::find_if(columns.begin(), columns.end(), [&](const ExistingColumn& candidate) {
            return SameName(candidate.name, column.name);
        });
        const std::optional<ColumnType> type =
            match == columns.end() ? std::nullopt : ParseDeclaredType(match->declaredType);
        // An existing column may be wider than described but not narrower: CHAR(30) passes for a
        // width of 25, and the shape then records 25, the described width.
        if (!type || type->type != column.type || type->width < column.width) throw StoreError(StoreCode::TypeMismatch);
        shape.columnNames.push_back(match->name);
        shape.widths.push_back(column.width);
    }
    return shape;
}

TableShape MatchDescribedColumns(const std::string& tableName, const TableDescriptor& layout,
                                 const std::vector<ExistingColumn>& columns,
                                 const std::vector<std::string>& keyColumns) {
    TableShape shape = MatchDescribedColumns(tableName, layout, columns);
    for (const std::string& columnName : shape.columnNames) {
        // For a column named City the key column sought is "City:key", matched without regard to
        // letter case; keyNames keeps the name as the database holds it.
        const auto key = DescribedColumn(keyColumns, KeyColumnName(columnName));
        if (!key) throw StoreError(StoreCode::NeedsRepair);
        shape.keyNames.push_back(keyColumns[*key]);
    }
    return shape;
}

std::optional<std::size_t> DescribedColumn(const std::vector<std::string>& names, std::string_view columnName) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (SameName(names[i], columnName)) return i;
    }
    return std::nullopt;
}

std::vector<std::string> IndexKeyNames(const TableShape& table, const IndexShape& index, std::size_t count) {
    std::vector<std::string> names;
    // count must not exceed the index's key columns, and keyNames must hold one entry per
    // described column, which only the key-column form of MatchDescribedColumns fills.
    for (std::size_t i = 0; i < count; ++i) names.push_back(table.keyNames[index.keyColumns[i]]);
    return names;
}

std::vector<std::size_t> IndexColumns(const TableShape& table, const std::vector<std::string>& columnNames) {
    // An index needs at least one column; a name given twice yields its position twice.
    if (columnNames.empty()) throw StoreError(StoreCode::TypeMismatch);
    std::vector<std::size_t> columns;
    for (const std::string& columnName : columnNames) {
        const auto column = DescribedColumn(table.columnNames, columnName);
        if (!column) throw StoreError(StoreCode::TypeMismatch);
        columns.push_back(*column);
    }
    return columns;
}

std::vector<std::string> IndexKeyColumns(const TableShape& table, const std::vector<std::string>& columnNames) {
    std::vector<std::string> keys;
    for (const std::size_t column : IndexColumns(table, columnNames)) keys.push_back(table.keyNames[column]);
    return keys;
}

}  // namespace qrvn
