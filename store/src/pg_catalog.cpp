#include "pg_catalog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "order_key.h"
#include "pg_earlier_keys.h"
#include "pg_found_table.h"
#include "store/store_error.h"
#include "text_order.h"

namespace qrvn::pg {

namespace {

// The type oids of bytea and bigint (pg_found_table.h), and the default of every bytea
// column the store makes (the empty value) as the server writes it.
constexpr std::string_view kByteaType = "17";
constexpr std::string_view kBigintType = "20";
constexpr std::string_view kEmptyDefault = "'\\x'::bytea";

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

// The store's tables of the schema: their names, and their oids as an array of the
// server's ("{16384,16390}").
struct StoreTableList {
    std::vector<std::string> names;
    std::string oids;
};

StoreTableList StoreTables(Connection& connection) {
    const Result tables = connection.Run(
        "SELECT c.relname, c.oid FROM pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a "
        "ON a.attrelid OPERATOR(pg_catalog.=) c.oid "
        "WHERE c.relnamespace OPERATOR(pg_catalog.=) $1::pg_catalog.oid AND (c.relkind OPERATOR(pg_catalog.=) 'r' "
        "OR c.relkind OPERATOR(pg_catalog.=) 'p') AND a.attname OPERATOR(pg_catalog.=) $2 AND NOT a.attisdropped",
        SchemaParams(connection).Text(RowIdColumn), {Column::Text, Column::Text});
    StoreTableList list{{}, "{"};
    for (int row = 0; row < tables.Rows(); ++row) {
        list.names.emplace_back(tables.Bytes(row, 0));
        list.oids.append(row == 0 ? "" : ",").append(tables.Bytes(row, 1));
    }
    list.oids += "}";
    return list;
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
    const std::optional<FoundTable> table = LookUpTable(connection, tableName);
    if (!table) return std::nullopt;
    if (!table->readable) {
        throw StoreError(StoreCode::BadFileNameOrNumber,
                         "permission denied for the table \"" + table->name + "\": the role may not read it");
    }
    if (!table->foreign.empty()) throw StoreError(StoreCode::NeedsRepair, table->foreign);
    const auto notMade = [&](const std::string& column) {
        return StoreError(StoreCode::NeedsRepair,
                          "the column \"" + column + "\" of the table \"" + table->name + "\" is not as the store made it");
    };
    bool hasRowId = false;
    std::vector<ExistingColumn> existing;
    std::vector<std::string> keyColumns;
    for (const FoundColumn& column : table->columns) {
        if (column.name == RowIdColumn) {
            if (column.type != kBigintType || column.identity != "d" || !column.generated.empty() ||
                !column.defaultValue.empty()) {
                throw notMade(column.name);
            }
            hasRowId = true;
        } else if (column.type == kByteaType) {
            // A column that is not bytea, or has no declared type, matches no described column.
            existing.push_back({column.name, column.declaredType});
            keyColumns.push_back(column.name);
        }
    }
    if (!hasRowId) throw notMade(RowIdColumn);
    TableShape shape = MatchDescribedColumns(table->name, layout, existing, keyColumns);
    for (const FoundColumn& column : table->columns) {
        if (column.name == RowIdColumn) continue;
        if (std::find(shape.columnNames.begin(), shape.columnNames.end(), column.name) == shape.columnNames.end() &&
            std::find(shape.keyNames.begin(), shape.keyNames.end(), column.name) == shape.keyNames.end()) {
            throw StoreError(StoreCode::NeedsRepair,
                             "the table \"" + table->name + "\" has a column \"" + column.name + "\" the store did not make");
        }
        if (!column.identity.empty() || !column.generated.empty() || column.defaultValue != kEmptyDefault) {
            throw notMade(column.name);
        }
    }
    if (table->comment != KeysComment()) CarryKeysForward(connection, table->oid, shape, KeysComment());
    return shape;
}

void CheckTableUnchanged(Connection& connection, const TableShape& table, const TableDescriptor& layout) {
    const std::optional<TableShape> found = FindTable(connection, table.name, layout);
    if (!found || found->name != table.name || found->columnNames != table.columnNames ||
        found->keyNames != table.keyNames) {
        throw StoreError(StoreCode::NeedsRepair, "the table \"" + table.name + "\" changed since it was opened");
    }
}

void CreateTable(Connection& connection, const std::string& tableName, const TableDescriptor& layout) {
    if (layout.Columns().empty()) throw StoreError(StoreCode::TypeMismatch);
    CheckNameLength(tableName);
    const Result allowed = connection.Run("SELECT pg_catalog.has_schema_privilege($1::pg_catalog.oid, 'CREATE')",
                                          SchemaParams(connection), {Column::Text});
    if (allowed.Bytes(0, 0) != "t") {
        throw StoreError(StoreCode::BadFileNameOrNumber, "permission denied for the schema: the role may not create in it");
    }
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
        "JOIN pg_catalog.pg_class i ON i.oid OPERATOR(pg_catalog.=) x.indexrelid "
        "CROSS JOIN LATERAL pg_catalog.unnest(x.indkey::pg_catalog.int2[]) WITH ORDINALITY AS k(attnum, place) "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid OPERATOR(pg_catalog.=) x.indrelid "
        "AND a.attnum OPERATOR(pg_catalog.=) k.attnum "
        "WHERE x.indrelid OPERATOR(pg_catalog.=) $1::pg_catalog.regclass ORDER BY i.relname, k.place",
        Params().Text(connection.Qualified(table.name)), {Column::Text, Column::Text});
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

bool HasStoreTables(Connection& connection) { return !StoreTables(connection).names.empty(); }

namespace {

// RefuseWhileOpenElsewhere for the tables whose oids are given.
void RefuseWhileTablesOpenElsewhere(Connection& connection, const std::string& tableOids) {
    if (const auto open = connection.OpenElsewhere(tableOids)) {
        throw StoreError(StoreCode::InUse, "a program of " + *open + " has the table open");
    }
}

}  // namespace

void RefuseWhileOpenElsewhere(Connection& connection) {
    RefuseWhileTablesOpenElsewhere(connection, StoreTables(connection).oids);
}

void DropStoreTables(Connection& connection) {
    std::string tableOids;
    try {
        connection.WithShortLockWaits([&] {
            const StoreTableList tables = StoreTables(connection);
            tableOids = tables.oids;
            if (tables.names.empty()) return;
            std::string list;
            for (const std::string& table : tables.names) list.append(list.empty() ? "" : ", ").append(connection.Qualified(table));
            // Waits for every session reading or writing the tables and keeps new ones out
            // until the drop: sessions of roles with a right on them, the only ones that
            // can hold such a lock.
            connection.Execute(("LOCK TABLE " + list + " IN ACCESS EXCLUSIVE MODE").c_str());
            RefuseWhileTablesOpenElsewhere(connection, tables.oids);
            connection.Execute(("DROP TABLE " + list).c_str());
        });
    } catch (const StoreError& error) {
        // A table held by another session's lock all along is in use; that session is
        // named when it still holds it.
        if (!connection.LockNotGranted()) throw;
        const std::optional<std::string> holder = connection.LockedElsewhere(tableOids);
        throw StoreError(StoreCode::InUse, holder ? "a session of " + *holder + " held a lock on the table for 30 seconds"
                                                  : error.Cause());
    }
}

}  // namespace qrvn::pg
