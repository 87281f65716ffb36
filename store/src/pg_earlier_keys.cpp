/*
 * Recomputes every record's order keys from its values and writes them back in place, then writes
 * this encoding's comment. After checking ownership, CarryKeysForward locks out writers under
 * short lock waits and returns early if the comment already matches. It reads each row id with its
 * values in binary. WriteKeys computes an OrderKey for each value, binds the row id and keys in
 * VALUES order, and runs one UpdateStatement per batch of records. The comment is written last, as
 * the mark that the keys are done.
 */
#include "pg_earlier_keys.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "earlier_formats.h"
#include "order_key.h"
#include "pg_catalog.h"
#include "store/store_error.h"

namespace qrvn::pg {

namespace {

// Records whose keys one statement writes: each takes a row id and a key per column,
// well within the server's 65535 parameters of a statement.
constexpr int kRecordsPerStatement = 1000;

const char* const kCause =
    "the table's order keys are of an earlier Quorvane's encoding; its owner brings them to this version's, "
    "keeping every row, with: qrvngen --update";

bool OwnedBySession(Connection& connection, const std::string& tableOid) {
    const Result owner = connection.Run(
        "SELECT pg_catalog.pg_has_role(c.relowner, 'USAGE') FROM pg_catalog.pg_class c WHERE c.oid = $1::pg_catalog.oid",
        Params().Text(tableOid));
    return owner.Rows() == 1 && owner.Bytes(0, 0) == "t";
}

// "UPDATE t SET "C:key" = v.k1, ... FROM (VALUES ($1::bigint, $2::bytea, ...), ...) AS
// v(id, k1, ...) WHERE t."row:id" = v.id" for count records.
std::string UpdateStatement(const Connection& connection, const TableShape& table, int count) {
    // Each record takes one bigint and keyNames.size() bytea parameters; WriteKeys binds
    // columnNames.size() keys per record, so the two sizes must agree.
    const std::size_t columns = table.keyNames.size();
    std::string set;
    std::string names = "id";
    for (std::size_t column = 0; column < columns; ++column) {
        if (column > 0) set += ", ";
        set += connection.Quoted(table.keyNames[column]) + " = v.k" + std::to_string(column);
        names += ", k" + std::to_string(column);
    }
    std::string values;
    int parameter = 0;
    // For count 2 and one key column, values becomes "($1::bigint, $2::bytea), ($3::bigint,
    // $4::bytea)".
    for (int record = 0; record < count; ++record) {
        values += record > 0 ? ", ($" : "($";
        values += std::to_string(++parameter) + "::bigint";
        for (std::size_t column = 0; column < columns; ++column) values += ", $" + std::to_string(++parameter) + "::bytea";
        values += ")";
    }
    // The join on the row id column matches each VALUES row to the record it belongs to.
    return "UPDATE " + connection.Qualified(table.name) + " AS t SET " + set + " FROM (VALUES " + values + ") AS v(" +
           names + ") WHERE t." + connection.Quoted(RowIdColumn) + " = v.id";
}

// Writes the keys of records [first, last) of the result (row id, then the values).
void WriteKeys(Connection& connection, const TableShape& table, const Result& records, int first, int last) {
    const int columns = static_cast<int>(table.columnNames.size());
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>((last - first) * columns));
    for (int row = first; row < last; ++row) {
        // Field 0 of the result is the row id, so value column c is read at c + 1.
        for (int column = 0; column < columns; ++column) keys.push_back(OrderKey(records.Bytes(row, column + 1)));
    }
    Params params;
    std::size_t next = 0;
    // Binds in the order of UpdateStatement's placeholders: the row id, then the record's keys.
    for (int row = first; row < last; ++row) {
        params.Number(records.Number(row, 0));
        for (int column = 0; column < columns; ++column) params.Bytes(keys[next++]);
    }
    connection.Run(UpdateStatement(connection, table, last - first), params);
}

}  // namespace

void CarryKeysForward(Connection& connection, const std::string& tableOid, const TableShape& table,
                      const std::string& comment) {
    if (ReadsDatabasesOnly() || !OwnedBySession(connection, tableOid)) {
        throw StoreError(StoreCode::NeedsRepair, kCause);
    }
    const std::string qualified = connection.Qualified(table.name);
    connection.WithShortLockWaits([&] {
        // Every writer waits until the keys are all written; readers go on.
        connection.Execute(("LOCK TABLE " + qualified + " IN SHARE ROW EXCLUSIVE MODE").c_str());
        // coalesce turns a table without a comment into an empty string, so it compares unequal to
        // any non-empty comment.
        const Result named = connection.Run("SELECT coalesce(pg_catalog.obj_description($1::pg_catalog.oid, 'pg_class'), '')",
                                            Params().Text(tableOid));
        if (named.Bytes(0, 0) == comment) return;  // another session brought it forward meanwhile
        // Binary results give the raw value bytes for OrderKey and the row id as a number.
        const Result records = connection.Run("SELECT " + connection.Quoted(RowIdColumn) + ", " +
                                                  QuotedList(connection, table.columnNames) + " FROM " + qualified,
                                              {}, Results::Binary);
        // For 2500 records this writes [0, 1000), [1000, 2000) and [2000, 2500).
        for (int first = 0; first < records.Rows(); first += kRecordsPerStatement) {
            WriteKeys(connection, table, records, first, std::min(records.Rows(), first + kRecordsPerStatement));
        }
        // The comment is written only after every key, so the check above sees the new comment
        // only when all keys are written.
        connection.Execute(("COMMENT ON TABLE " + qualified + " IS " + connection.Literal(comment)).c_str());
    });
}

}  // namespace qrvn::pg
