#include "pg_catalog.h"

#include <cstdint>
#include <cstdio>

#include "order_key.h"
#include "pg_earlier_keys.h"
#include "store/store_error.h"
#include "text_order.h"

namespace qrvn::pg {

namespace {

// The longest name the server keeps whole (its NAMEDATALEN less one).
constexpr std::size_t kLongestName = 63;

void CheckNameLength(std::string_view name) {
    if (name.size() > kLongestName) throw StoreError(StoreCode::BadFileNameOrNumber);
}

Params SchemaParams(const Connection& connection) {
    Params params;
    params.Text(std::to_string(connection.SchemaOid()));
    return params;
}

// The comment that names the order keys a table's key columns hold: a digest of the keys
// of every character (each followed by a letter, so that a blank counts), which changes
// whenever the encoding does (order_key.h), so that a table whose keys an earlier
// encoding wrote is never read in the wrong order.
const std::string& KeysComment() {
    static const std::string comment = [] {
        std::uint64_t digest = 14695981039346656037u;  // 64-bit FNV-1a
        for (int code = 0; code < 256; ++code) {
            const char text[] = {static_cast<char>(code), 'A'};
            for (const char byte : OrderKey(std::string_view(text, sizeof text)) + '\n') {
                digest = (digest ^ static_cast<unsigned char>(byte)) * 1099511628211u;
            }
        }
        char written[40];
        std::snprintf(written, sizeof written, "qrvn order keys %016llx", static_cast<unsigned long long>(digest));
        return std::string(written);
    }();
    return comment;
}

struct ExistingTable {
    std::string oid;
    std::string name;
    bool readable = false;
    std::string comment;
};

std::optional<ExistingTable> ExistingTableNamed(Connection& connection, const std::string& tableName) {
    const Result tables = connection.Run(
        "SELECT c.oid, c.relname, pg_catalog.has_table_privilege(c.oid, 'SELECT'), "
        "coalesce(pg_catalog.obj_description(c.oid, 'pg_class'), '') FROM pg_catalog.pg_class c "
        "WHERE c.relnamespace = $1::pg_catalog.oid AND c.relkind IN ('r', 'p')",
        SchemaParams(connection));
    for (int row = 0; row < tables.Rows(); ++row) {
        if (SameName(tables.Bytes(row, 1), tableName)) {
            return ExistingTable{std::string(tables.Bytes(row, 0)), std::string(tables.Bytes(row, 1)),
                                 tables.Bytes(row, 2) == "t", std::string(tables.Bytes(row, 3))};
        }
    }
    return std::nullopt;
}

// The store's tables of the schema.
std::vector<std::string> StoreTables(Connection& connection) {
    const Result tables = connection.Run(
        "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
        "WHERE c.relnamespace = $1::pg_catalog.oid AND c.relkind IN ('r', 'p') AND a.attname = $2 AND NOT a.attisdropped",
        SchemaParams(connection).Text(RowIdColumn));
    std::vector<std::string> names;
    for (int row = 0; row < tables.Rows(); ++row) names.emplace_back(tables.Bytes(row, 0));
    return names;
}

}  // namespace

std::string QuotedList(const Connection& connection, const std::vector<std::string>& names, std::string_view suffix) {
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty()) list += ", ";
        list += connection.Quoted(name);
        list += suffix;
    }
    return list;
}

std::optional<TableShape> FindTable(Connection& connection, const std::string& tableName,
                                    const TableDescriptor& layout) {
    const std::optional<ExistingTable> table = ExistingTableNamed(connection, tableName);
    if (!table) return std::nullopt;
    if (!table->readable) throw StoreError(StoreCode::BadFileNameOrNumber);
    const Result columns = connection.Run(
        "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), "
        "pg_catalog.col_description(a.attrelid, a.attnum) FROM pg_catalog.pg_attribute a "
        "WHERE a.attrelid = $1::pg_catalog.oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
        Params().Text(table->oid));
    bool hasRowId = false;
    std::vector<ExistingColumn> existing;
    std::vector<std::string> keyColumns;
    for (int row = 0; row < columns.Rows(); ++row) {
        const std::string name(columns.Bytes(row, 0));
        const std::string_view type = columns.Bytes(row, 1);
        if (name == RowIdColumn) hasRowId = type == "bigint";
        if (type != "bytea") continue;
        // A column that is not bytea, or has no declared type, matches no described column.
        existing.push_back({name, std::string(columns.Bytes(row, 2))});
        keyColumns.push_back(name);
    }
    if (!hasRowId) throw StoreError(StoreCode::NeedsRepair);
    TableShape shape = MatchDescribedColumns(table->name, layout, existing, keyColumns);
    if (table->comment != KeysComment()) CarryKeysForward(connection, table->oid, shape, KeysComment());
    return shape;
}

void CreateTable(Connection& connection, const std::string& tableName, const TableDescriptor& layout) {
    if (layout.Columns().empty()) throw StoreError(StoreCode::TypeMismatch);
    CheckNameLength(tableName);
    const Result allowed = connection.Run("SELECT pg_catalog.has_schema_privilege($1::pg_catalog.oid, 'CREATE')",
                                          SchemaParams(connection));
    if (allowed.Bytes(0, 0) != "t") throw StoreError(StoreCode::BadFileNameOrNumber);
    const std::string table = connection.Qualified(tableName);
    std::string create = "CREATE TABLE " + table + " (" + connection.Quoted(RowIdColumn) +
                         " bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    std::string comments = "; COMMENT ON TABLE " + table + " IS " + connection.Literal(KeysComment());
    for (const ColumnLayout& column : layout.Columns()) {
        CheckNameLength(KeyColumnName(column.name));
        create += ", " + connection.Quoted(column.name) + " bytea NOT NULL DEFAULT ''";
        comments += "; COMMENT ON COLUMN " + table + "." + connection.Quoted(column.name) + " IS " +
                    connection.Literal(DeclaredType(column));
    }
    for (const ColumnLayout& column : layout.Columns()) {
        create += ", " + connection.Quoted(KeyColumnName(column.name)) + " bytea NOT NULL DEFAULT ''";
    }
    const std::string sql = create + ")" + comments;
    connection.WithShortLockWaits(sql);
}

std::optional<IndexShape> FindIndex(Connection& connection, const TableShape& table, const std::string& indexName) {
    const Result columns = connection.Run(
        "SELECT i.relname, a.attname FROM pg_catalog.pg_index x "
        "JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
        "CROSS JOIN LATERAL pg_catalog.unnest(x.indkey::pg_catalog.int2[]) WITH ORDINALITY AS k(attnum, place) "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
        "WHERE x.indrelid = $1::pg_catalog.regclass ORDER BY i.relname, k.place",
        Params().Text(connection.Qualified(table.name)));
    const std::string prefix = StoredIndexPrefix(table);
    std::optional<IndexShape> found;
    for (int row = 0; row < columns.Rows(); ++row) {
        const std::string_view stored = columns.Bytes(row, 0);
        if (found && stored != found->storedName) break;
        if (!found) {
            if (!stored.starts_with(prefix) || !SameName(stored.substr(prefix.size()), indexName)) continue;
            found = IndexShape{std::string(stored.substr(prefix.size())), std::string(stored), {}};
        }
        const std::string_view column = columns.Bytes(row, 1);
        if (column == RowIdColumn) continue;
        const auto described = DescribedColumn(table.keyNames, column);
        if (!described) throw StoreError(StoreCode::TypeMismatch);
        found->keyColumns.push_back(*described);
    }
    if (found && found->keyColumns.empty()) throw StoreError(StoreCode::NeedsRepair);
    return found;
}

namespace {

std::string CreateIndexStatement(Connection& connection, const TableShape& table, const std::string& indexName,
                                 bool unique, const std::vector<std::string>& columnNames) {
    const std::vector<std::string> keys = IndexKeyColumns(table, columnNames);
    const std::string stored = StoredIndexName(table, indexName);
    CheckNameLength(stored);
    // An index's records follow its keys, then the row id; a unique index needs no row id
    // to tell equal keys apart, and would admit every key with it.
    return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + connection.Quoted(stored) + " ON " +
           connection.Qualified(table.name) + " (" + QuotedList(connection, keys) +
           (unique ? "" : ", " + connection.Quoted(RowIdColumn)) + ")";
}

std::string DropIndexStatement(Connection& connection, const IndexShape& index) {
    return "DROP INDEX " + connection.Qualified(index.storedName);
}

}  // namespace

void CreateTableIndex(Connection& connection, const TableShape& table, const std::string& indexName, bool unique,
                      const std::vector<std::string>& columnNames) {
    connection.WithShortLockWaits(CreateIndexStatement(connection, table, indexName, unique, columnNames));
}

void DropIndex(Connection& connection, const IndexShape& index) {
    connection.WithShortLockWaits(DropIndexStatement(connection, index));
}

void ReplaceTableIndex(Connection& connection, const TableShape& table, const std::optional<IndexShape>& old,
                       const std::string& indexName, bool unique, const std::vector<std::string>& columnNames) {
    const std::string create = CreateIndexStatement(connection, table, indexName, unique, columnNames);
    connection.WithShortLockWaits(old ? DropIndexStatement(connection, *old) + "; " + create : create);
}

bool HasStoreTables(Connection& connection) { return !StoreTables(connection).empty(); }

void DropStoreTables(Connection& connection) {
    connection.WithShortLockWaits([&] {
        const Result free = connection.Run("SELECT pg_catalog.pg_try_advisory_xact_lock($1)",
                                           Params().Number(connection.InUseKey()));
        if (free.Bytes(0, 0) != "t") throw StoreError(StoreCode::InUse);
        const std::vector<std::string> tables = StoreTables(connection);
        if (tables.empty()) return;
        std::string sql = "DROP TABLE ";
        for (const std::string& table : tables) sql += (&table == &tables.front() ? "" : ", ") + connection.Qualified(table);
        connection.Execute(sql.c_str());
    });
}

}  // namespace qrvn::pg
