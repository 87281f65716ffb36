/*
 * Decides from the server's catalog whether a table is one the store made, and makes, indexes and
 * drops such tables. FindTable looks the table up (LookUpTable), pairs its text and bytea columns
 * with the layout, and compares each column with what CreateTable would make; a table of the
 * earlier format is carried forward and then looked up again. CheckTableUnchanged repeats that
 * check against a shape found earlier, which BulkCopy does in each group once its lock is held.
 * Store indexes are those whose names begin with the table's prefix (StoredIndexPrefix). Every
 * statement that changes a table's shape or drops one runs through WithShortLockWaits.
 */
#include "pg_catalog.h"

#include <algorithm>

#include "pg_column_rules.h"
#include "pg_earlier_format.h"
#include "pg_found_table.h"
#include "store/store_error.h"
#include "text_order.h"

namespace qrvn::pg {

namespace {

// The type oids of text, bytea and bigint, and the collation oids of the database's
// default and of "C" (pg_found_table.h).
constexpr std::string_view kTextType = "25";
constexpr std::string_view kByteaType = "17";
constexpr std::string_view kBigintType = "20";
constexpr std::string_view kDefaultCollation = "100";
constexpr std::string_view kCollationC = "950";

// The default of every column of the earlier format (the empty value) as the server
// shows it.
constexpr std::string_view kEmptyBytes = "'\\x'::bytea";

// The longest name the server keeps whole (its NAMEDATALEN less one).
constexpr std::size_t kLongestName = 63;

// Refuses a name longer than 63 bytes before the server would cut it short, so two long names can
// never end up as one stored name.
void CheckNameLength(std::string_view name) {
    if (name.size() > kLongestName) throw StoreError(StoreCode::BadFileNameOrNumber);
}

// Parameter $1 of the catalog queries below: the schema's oid as text, cast to oid in the SQL.
Params SchemaParams(const Connection& connection) {
    Params params;
    params.Text(std::to_string(connection.SchemaOid()));
    return params;
}

// A column of the table as the store makes it, in the table's format: what FindTable
// compares with what the catalog holds.
struct MadeColumn {
    // Expected pg_attribute values as FindTable reads them: type and collation oids as text; "0"
    // for the collation of a bytea column, which has none.
    std::string_view type;
    std::string_view collation;
    // Empty for a plain column, "s" for a stored generated one.
    std::string_view generated;
    // The shown default, or the shown generation expression for a generated column.
    std::string defaultValue;
    // The number of the column's checks as text ("0" or "1"); check is the text of the single one.
    std::string checks;
    std::string check;
};

// The described column found (whose declared type MatchDescribedColumns has read), as
// the store makes it: in the earlier format or in this one.
MadeColumn MadeDescribedColumn(const FoundColumn& found, bool earlier) {
    // In the earlier format a described column and its key are both bytea, with no collation and
    // no check, defaulting to the empty value.
    if (earlier) return MadeColumn{kByteaType, "0", "", std::string(kEmptyBytes), "0", ""};
    // A declared type without a width gives a width of 0 to ValueCheck.
    return MadeColumn{kTextType, kDefaultCollation, "", EmptyText(Form::Shown), "1",
                      ValueCheck(Form::Shown, found.quotedName, DeclaredWidth(found.declaredType).value_or(0))};
}

// The key column of the described column found, as the store makes it.
MadeColumn MadeKeyColumn(const FoundColumn& described, bool earlier) {
    if (earlier) return MadeColumn{kByteaType, "0", "", std::string(kEmptyBytes), "0", ""};
    // The key is a stored generated column in the "C" collation whose expression orders the
    // described column's values; in defaultValue it is compared with the generation expression as
    // shown.
    return MadeColumn{kTextType, kCollationC, "s", OrderKeyExpression(Form::Shown, described.quotedName), "0", ""};
}

// Whether the column found is as made; its expressions compared only when shown (not
// known already, see LookUpTable).
bool IsMade(const FoundColumn& found, const MadeColumn& made, bool shown) {
    // Both kinds of column must be NOT NULL and must not be identity columns. With shown false,
    // only the oids, flags and the check count are compared.
    return found.type == made.type && found.collation == made.collation && found.notNull && found.identity.empty() &&
           found.generated == made.generated && found.checks == made.checks &&
           (!shown || (found.defaultValue == made.defaultValue && found.check == made.check));
}

// The store's tables of the schema: their names, and their oids as an array of the
// server's ("{16384,16390}").
struct StoreTableList {
    // A table counts as the store's when it is a plain or partitioned table of the schema with a
    // live row-id column.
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
    // With no tables the oids are "{}", an empty array, not an empty string.
    StoreTableList list{{}, "{"};
    for (int row = 0; row < tables.Rows(); ++row) {
        list.names.emplace_back(tables.Bytes(row, 0));
        list.oids.append(row == 0 ? "" : ",").append(tables.Bytes(row, 1));
    }
    list.oids += "}";
    return list;
}

}  // namespace

// Each name is quoted and followed by suffix, with ", " between names: {"a","b"} with suffix "
// DESC" gives "a" DESC, "b" DESC. No names give "".
std::string QuotedList(const Connection& connection, const std::vector<std::string>& names, std::string_view suffix) {
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty()) list += ", ";
        list += connection.Quoted(name);
        list += suffix;
    }
    return list;
}

std::optional<TableShape> FindTable(Connection& connection, const std::string& tableName, const TableDescriptor& layout,
                                    EarlierFormat earlier, const std::string& knownExpressions) {
    const std::optional<FoundTable> table = LookUpTable(connection, tableName, knownExpressions);
    if (!table) return std::nullopt;
    // A table the role may not read is reported as a permission error, not as one to repair.
    if (!table->readable) {
        throw StoreError(StoreCode::BadFileNameOrNumber,
                         "permission denied for the table \"" + table->name + "\": the role may not read it");
    }
    // A non-empty foreign is the text that describes what the store cannot use, and it becomes the
    // error's message.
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
            // The row id must be exactly as CreateTable makes it: bigint, identity by default
            // ("d"), not generated, with no default and no check.
            if (column.type != kBigintType || column.identity != "d" || !column.generated.empty() ||
                !column.defaultValue.empty() || column.checks != "0") {
                throw notMade(column.name);
            }
            hasRowId = true;
        } else if (column.type == kTextType || column.type == kByteaType) {
            // A column of another type, or without a declared type, matches no described column.
            existing.push_back({column.name, column.declaredType});
            // Each text or bytea column is offered both as a described column and as a key, and
            // MatchDescribedColumns pairs them by name.
            keyColumns.push_back(column.name);
        }
    }
    if (!hasRowId) throw notMade(RowIdColumn);
    TableShape shape = MatchDescribedColumns(table->name, layout, existing, keyColumns);
    // Any column outside the matched pairs, of any type, means the table is not the store's as
    // made.
    for (const FoundColumn& column : table->columns) {
        if (column.name == RowIdColumn) continue;
        if (std::find(shape.columnNames.begin(), shape.columnNames.end(), column.name) == shape.columnNames.end() &&
            std::find(shape.keyNames.begin(), shape.keyNames.end(), column.name) == shape.keyNames.end()) {
            throw StoreError(StoreCode::NeedsRepair,
                             "the table \"" + table->name + "\" has a column \"" + column.name + "\" the store did not make");
        }
    }
    // The format is the first described column's: every column must be of it.
    const bool earlierFormat =
        !shape.columnNames.empty() && table->ColumnNamed(shape.columnNames.front()).type == kByteaType;
    // When the expression rows match those the caller already knows, the expressions were already
    // checked, so only the cheaper fields are compared.
    const bool shown = table->expressionRows != knownExpressions;
    for (std::size_t i = 0; i < shape.columnNames.size(); ++i) {
        const FoundColumn& described = table->ColumnNamed(shape.columnNames[i]);
        if (!IsMade(described, MadeDescribedColumn(described, earlierFormat), shown)) throw notMade(described.name);
        const FoundColumn& key = table->ColumnNamed(shape.keyNames[i]);
        if (!IsMade(key, MadeKeyColumn(described, earlierFormat), shown)) throw notMade(key.name);
    }
    shape.expressionRows = table->expressionRows;
    if (!earlierFormat) return shape;
    if (earlier == EarlierFormat::Refuse) throw EarlierFormatRefused();
    // CarryForward keeps the rows; the other choice replaces them. The table is then looked up
    // again with Refuse, so a table still in the earlier format throws and is never carried a
    // second time.
    CarryTableForward(connection, *table, shape,
                      earlier == EarlierFormat::CarryForward ? EarlierRows::Kept : EarlierRows::Replaced);
    return FindTable(connection, tableName, layout, EarlierFormat::Refuse);
}

void CheckTableUnchanged(Connection& connection, const TableShape& table, const TableDescriptor& layout) {
    const std::optional<TableShape> found =
        FindTable(connection, table.name, layout, EarlierFormat::Refuse, table.expressionRows);
    // The lists are compared in order: a renamed, added or reordered column counts as a change,
    // and so does a table now missing.
    if (!found || found->name != table.name || found->columnNames != table.columnNames ||
        found->keyNames != table.keyNames) {
        throw StoreError(StoreCode::NeedsRepair, "the table \"" + table.name + "\" changed since it was opened");
    }
}

void CreateTable(Connection& connection, const std::string& tableName, const TableDescriptor& layout) {
    // A table with no described columns is refused.
    if (layout.Columns().empty()) throw StoreError(StoreCode::TypeMismatch);
    CheckNameLength(tableName);
    // The CREATE privilege on the schema is checked first, so that its absence gives this message
    // rather than the server's error.
    const Result allowed = connection.Run("SELECT pg_catalog.has_schema_privilege($1::pg_catalog.oid, 'CREATE')",
                                          SchemaParams(connection), {Column::Text});
    if (allowed.Bytes(0, 0) != "t") {
        throw StoreError(StoreCode::BadFileNameOrNumber, "permission denied for the schema: the role may not create in it");
    }
    const std::string table = connection.Qualified(tableName);
    std::string create = "CREATE TABLE " + table + " (" + connection.Quoted(RowIdColumn) +
                         " bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    std::string comments;
    for (const ColumnLayout& column : layout.Columns()) {
        // Only the key column name is checked here; it is the one derived from the described name.
        CheckNameLength(KeyColumnName(column.name));
        const std::string name = connection.Quoted(column.name);
        create += ", " + name + " " + DescribedColumnDefinition(name, column.width);
        // Each described column's declared type is kept as a comment on it.
        comments += "; COMMENT ON COLUMN " + table + "." + name + " IS " + connection.Literal(DeclaredType(column));
    }
    // A second loop puts every key column after all described columns, in the layout's order.
    for (const ColumnLayout& column : layout.Columns()) {
        create += ", " + connection.Quoted(KeyColumnName(column.name)) + " " +
                  KeyColumnDefinition(connection.Quoted(column.name));
    }
    // The CREATE and the COMMENTs go to the server as one string, under the same short lock waits.
    const std::string sql = create + ")" + comments;
    connection.WithShortLockWaits(sql);
}

std::map<std::string, StoreIndex> StoreIndexes(Connection& connection, const TableShape& table) {
    const Result indexes = connection.Run(
        "SELECT i.relname, x.indisunique, (SELECT pg_catalog.string_agg(pg_catalog.quote_ident(a.attname), ', ' "
        "ORDER BY k.place) FROM pg_catalog.unnest(x.indkey::pg_catalog.int2[]) WITH ORDINALITY AS k(attnum, place) "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid OPERATOR(pg_catalog.=) x.indrelid "
        "AND a.attnum OPERATOR(pg_catalog.=) k.attnum) "
        "FROM pg_catalog.pg_index x JOIN pg_catalog.pg_class i ON i.oid OPERATOR(pg_catalog.=) x.indexrelid "
        "WHERE x.indrelid OPERATOR(pg_catalog.=) $1::pg_catalog.regclass AND NOT x.indisprimary",
        Params().Text(connection.Qualified(table.name)));
    // The primary key is left out; of the rest only indexes with the store's prefix are kept,
    // keyed by the name that follows it.
    const std::string prefix = StoredIndexPrefix(table);
    std::map<std::string, StoreIndex> found;
    for (int row = 0; row < indexes.Rows(); ++row) {
        const std::string_view stored = indexes.Bytes(row, 0);
        if (!stored.starts_with(prefix)) continue;
        // Columns stay as the server lists them, quoted and in index order, row id included, so
        // MakeIndexStatement can make the same index on another table.
        found[std::string(stored.substr(prefix.size()))] =
            StoreIndex{std::string(stored), indexes.Bytes(row, 1) == "t", std::string(indexes.Bytes(row, 2))};
    }
    return found;
}

std::string MakeIndexStatement(const Connection& connection, const TableShape& table, const std::string& indexName,
                               const StoreIndex& index) {
    // The index takes the name StoredIndexName derives for table, with the columns taken over word
    // for word from the other index.
    return std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " +
           connection.Quoted(StoredIndexName(table, indexName)) + " ON " + connection.Qualified(table.name) + " (" +
           index.columns + ")";
}

namespace {

// The table's indexes with their columns, from the session's look while it is fresh,
// else read in a query.
std::vector<FoundIndex> IndexesOfTable(Connection& connection, const TableShape& table) {
    // The looked indexes of the session are used when LookedIndexes has them; otherwise the
    // catalog is read.
    if (auto looked = LookedIndexes(connection, table.name)) return std::move(*looked);
    const Result columns = connection.Run(
        "SELECT i.relname, a.attname FROM pg_catalog.pg_index x "
        "JOIN pg_catalog.pg_class i ON i.oid OPERATOR(pg_catalog.=) x.indexrelid "
        "CROSS JOIN LATERAL pg_catalog.unnest(x.indkey::pg_catalog.int2[]) WITH ORDINALITY AS k(attnum, place) "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid OPERATOR(pg_catalog.=) x.indrelid "
        "AND a.attnum OPERATOR(pg_catalog.=) k.attnum "
        "WHERE x.indrelid OPERATOR(pg_catalog.=) $1::pg_catalog.regclass ORDER BY i.relname, k.place",
        Params().Text(connection.Qualified(table.name)), {Column::Text, Column::Text});
    std::vector<FoundIndex> indexes;
    for (int row = 0; row < columns.Rows(); ++row) {
        const std::string_view stored = columns.Bytes(row, 0);
        // Rows come ordered by index name and then by column place, so the columns of one index
        // are consecutive and are gathered under one entry.
        if (indexes.empty() || indexes.back().stored != stored) indexes.push_back({std::string(stored), {}});
        indexes.back().columns.emplace_back(columns.Bytes(row, 1));
    }
    return indexes;
}

}  // namespace

std::optional<IndexShape> FindIndex(Connection& connection, const TableShape& table, const std::string& indexName) {
    const std::string prefix = StoredIndexPrefix(table);
    for (const FoundIndex& index : IndexesOfTable(connection, table)) {
        // The name after the prefix is compared with SameName; the first index that matches is the
        // one returned.
        if (!index.stored.starts_with(prefix) || !SameName(std::string_view(index.stored).substr(prefix.size()), indexName)) {
            continue;
        }
        IndexShape found{index.stored.substr(prefix.size()), index.stored, {}};
        for (const std::string& column : index.columns) {
            // The row id that closes a non-unique index is not one of its keys.
            if (column == RowIdColumn) continue;
            const auto described = DescribedColumn(table.keyNames, column);
            // An index on a column other than a key column is not one the store can use.
            if (!described) throw StoreError(StoreCode::TypeMismatch);
            found.keyColumns.push_back(*described);
        }
        // An index with no key column, only the row id, counts as broken.
        if (found.keyColumns.empty()) throw StoreError(StoreCode::NeedsRepair);
        return found;
    }
    return std::nullopt;
}

namespace {

std::string CreateIndexStatement(Connection& connection, const TableShape& table, const std::string& indexName,
                                 bool unique, const std::vector<std::string>& columnNames) {
    const std::vector<std::string> keys = IndexKeyColumns(table, columnNames);
    const std::string stored = StoredIndexName(table, indexName);
    // The full stored name is checked, prefix included.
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
    // When an old index exists, its DROP and the CREATE go to the server as one string.
    connection.WithShortLockWaits(old ? DropIndexStatement(connection, *old) + "; " + create : create);
}

bool HasStoreTables(Connection& connection) { return !StoreTables(connection).names.empty(); }

namespace {

// RefuseWhileOpenElsewhere for the tables whose oids are given.
void RefuseWhileTablesOpenElsewhere(Connection& connection, const std::string& tableOids) {
    // OpenElsewhere gives a text naming the program's holder when a table of the given oids is
    // open in another session.
    if (const auto open = connection.OpenElsewhere(tableOids)) {
        throw StoreError(StoreCode::InUse, "a program of " + *open + " has the table open");
    }
}

}  // namespace

void RefuseWhileOpenElsewhere(Connection& connection) {
    // Covers every store table of the schema, for operations that touch all of them.
    RefuseWhileTablesOpenElsewhere(connection, StoreTables(connection).oids);
}

void DropStoreTables(Connection& connection) {
    std::string tableOids;
    try {
        connection.WithShortLockWaits([&] {
            const StoreTableList tables = StoreTables(connection);
            // The oids are kept outside the lambda so the handler below can look for the lock's
            // holder.
            tableOids = tables.oids;
            // Having no store tables is not an error: there is nothing to drop.
            if (tables.names.empty()) return;
            std::string list;
            for (const std::string& table : tables.names) list.append(list.empty() ? "" : ", ").append(connection.Qualified(table));
            // Waits for every session reading or writing the tables and keeps new ones out
            // until the drop: sessions of roles with a right on them, the only ones that
            // can hold such a lock.
            connection.Execute(("LOCK TABLE " + list + " IN ACCESS EXCLUSIVE MODE").c_str());
            // The open check runs only once the lock is held, so no session can open a table
            // between the check and the drop.
            RefuseWhileTablesOpenElsewhere(connection, tables.oids);
            connection.Execute(("DROP TABLE " + list).c_str());
        });
    } catch (const StoreError& error) {
        // A table held by another session's lock all along is in use; that session is
        // named when it still holds it.
        if (!connection.LockNotGranted()) throw;
        const std::optional<std::string> holder = connection.LockedElsewhere(tableOids);
        // The holder is named when it still holds its lock; otherwise the error's own cause is
        // kept.
        throw StoreError(StoreCode::InUse, holder ? "a session of " + *holder + " held a lock on the table for 30 seconds"
                                                  : error.Cause());
    }
}

}  // namespace qrvn::pg
