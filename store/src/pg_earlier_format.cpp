/*
 * Converts a table whose value columns are still bytea into this version's text columns, with
 * their checks and rebuilt key columns, under a lock that keeps every other session off it.
 * Sessions that only read, or whose role lacks the owner's rights, are refused before anything is
 * locked. CarryTableForward locks the table and checks again with StillEarlier. It may empty the
 * table, then runs the one ALTER TABLE that AlterStatement builds, makes again each store index
 * that went with the dropped key columns, and clears the earlier keys comment.
 */
#include "pg_earlier_format.h"

#include <map>
#include <string_view>

#include "earlier_formats.h"
#include "pg_catalog.h"
#include "pg_column_rules.h"

namespace qrvn::pg {

namespace {

const char* const kCause =
    "the table is of an earlier Quorvane's format; its owner brings it to this version's, keeping every row, "
    "with: qrvngen --update";

// How the earlier format's comment on a table, which named the encoding of its keys,
// begins.
constexpr std::string_view kKeysComment = "qrvn order keys ";

// pg_has_role with USAGE is true when the session's role is the owner or holds its rights by
// membership; a table that is gone gives no row and so false.
bool OwnedBySession(Connection& connection, const std::string& tableOid) {
    const Result owner = connection.Run(
        "SELECT pg_catalog.pg_has_role(c.relowner, 'USAGE') FROM pg_catalog.pg_class c "
        "WHERE c.oid OPERATOR(pg_catalog.=) $1::pg_catalog.oid",
        Params().Text(tableOid));
    return owner.Rows() == 1 && owner.Bytes(0, 0) == "t";
}

// Whether the column of the table of oid tableOid is bytea still: false when another
// session brought the table forward meanwhile, or it is gone.
bool StillEarlier(Connection& connection, const std::string& tableOid, const std::string& column) {
    const Result type = connection.Run(
        "SELECT a.atttypid FROM pg_catalog.pg_attribute a WHERE a.attrelid OPERATOR(pg_catalog.=) $1::pg_catalog.oid "
        "AND a.attname OPERATOR(pg_catalog.=) $2 AND NOT a.attisdropped",
        Params().Text(tableOid).Text(column), {Column::Text});
    // 17 is the oid of bytea; a column that is dropped or missing gives no row and so false.
    return type.Rows() == 1 && type.Bytes(0, 0) == "17";
}

// The ALTER TABLE that gives table this version's columns (see pg_earlier_format.h).
std::string AlterStatement(const Connection& connection, const FoundTable& table, const TableShape& shape) {
    std::string changes;
    // Joins every change with commas, so the server applies all of them in the one ALTER TABLE or
    // none.
    const auto add = [&](const std::string& change) { changes.append(changes.empty() ? "" : ", ").append(change); };
    // The key columns are dropped first and added again at the end, because their definitions
    // refer to the value columns once those are text.
    for (const std::string& key : shape.keyNames) add("DROP COLUMN " + connection.Quoted(key));
    for (const std::string& name : shape.columnNames) {
        const std::string column = connection.Quoted(name);
        // A declared type with no width gives 0 to ValueCheck.
        const std::size_t width = DeclaredWidth(table.ColumnNamed(name).declaredType).value_or(0);
        // The bytea default is dropped before the type change and a text default is set after it.
        add("ALTER COLUMN " + column + " DROP DEFAULT");
        // LATIN1 makes each stored byte the character of the same code.
        add("ALTER COLUMN " + column + " TYPE text USING pg_catalog.convert_from(" + column + ", 'LATIN1')");
        add("ALTER COLUMN " + column + " SET DEFAULT " + EmptyText(Form::Written));
        add("ADD " + ValueCheck(Form::Written, column, width));
    }
    // keyNames[i] is paired with columnNames[i], so there must be no more key names than value
    // columns.
    for (std::size_t i = 0; i < shape.keyNames.size(); ++i) {
        add("ADD COLUMN " + connection.Quoted(shape.keyNames[i]) + " " +
            KeyColumnDefinition(connection.Quoted(shape.columnNames[i])));
    }
    return "ALTER TABLE " + connection.Qualified(shape.name) + " " + changes;
}

}  // namespace

StoreError EarlierFormatRefused() { return StoreError(StoreCode::NeedsRepair, kCause); }

void CarryTableForward(Connection& connection, const FoundTable& table, const TableShape& shape, EarlierRows rows) {
    // The refusal comes before the lock, so a refused session never waits on the table.
    if (ReadsDatabasesOnly() || !OwnedBySession(connection, table.oid)) throw EarlierFormatRefused();
    const std::string qualified = connection.Qualified(shape.name);
    const auto bringForward = [&] {
        // ACCESS EXCLUSIVE keeps readers and writers out until the transaction ends.
        connection.Execute(("LOCK TABLE " + qualified + " IN ACCESS EXCLUSIVE MODE").c_str());
        // Another session may have converted the table while this one waited for the lock; then
        // nothing is done.
        if (!StillEarlier(connection, table.oid, shape.columnNames.front())) return;
        // With Replaced the rows are deleted before the ALTER, so no old value has to be
        // converted.
        if (rows == EarlierRows::Replaced) connection.Execute(("DELETE FROM " + qualified).c_str());
        // The store's indexes over the key columns go with them: each is made again.
        const std::map<std::string, StoreIndex> before = StoreIndexes(connection, shape);
        connection.Execute(AlterStatement(connection, table, shape).c_str());
        const std::map<std::string, StoreIndex> after = StoreIndexes(connection, shape);
        std::string sql;
        // Indexes are matched by name; only those missing after the ALTER are made again.
        for (const auto& [name, index] : before) {
            if (!after.contains(name)) sql += MakeIndexStatement(connection, shape, name, index) + "; ";
        }
        if (table.comment.starts_with(kKeysComment)) sql += "COMMENT ON TABLE " + qualified + " IS NULL";
        // Runs the index statements and the comment change in one call, and only when there is
        // any.
        if (!sql.empty()) connection.Execute(sql.c_str());
    };
    // With Replaced the table is empty, so no value can be refused and no error is translated.
    if (rows == EarlierRows::Replaced) return bringForward();
    try {
        connection.WithShortLockWaits(bringForward);
    } catch (const StoreError& refused) {
        // A value this version's table refuses (a control character, a byte 0).
        if (!refused.Is(StoreCode::TypeMismatch)) throw;
        // A TypeMismatch here comes from a value that the conversion or the new CHECK refused, and
        // is reported as NeedsRepair with the server's cause.
        throw StoreError(StoreCode::NeedsRepair, "the table \"" + shape.name +
                                                     "\" holds a value that this version's table refuses: " +
                                                     refused.Cause());
    }
}

}  // namespace qrvn::pg
