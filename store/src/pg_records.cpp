/*
 * Builds the statement texts that read one table's rows and the statements that read and write its
 * records by row id, and turns result rows back into Row values. SelectRows, RowColumns and
 * ReadRow share one column order: the row id first as a bigint, then each described column as
 * characters. Records prepares its five Statements once, at construction, and each method runs one
 * with bound parameters and reads what comes back.
 */
#include "pg_records.h"

#include "pg_catalog.h"

namespace qrvn::pg {

namespace {

// "$from, $from+1, ..., $from+count-1".
std::string ParameterList(std::size_t from, std::size_t count) {
    std::string list;
    // Numbers from `from` up, one per value: from 1 and count 3 give "$1, $2, $3"; count 0 gives
    // an empty string.
    for (std::size_t i = 0; i < count; ++i) list.append(i == 0 ? "$" : ", $").append(std::to_string(from + i));
    return list;
}

// values, as parameters from $1.
Params ValueParams(const std::vector<std::string>& values) {
    Params params;
    // Bytes keeps only each value's address, so values must stay alive until the statement has
    // run; each caller below runs it within the same expression.
    for (const std::string& value : values) params.Bytes(value);
    return params;
}

// The condition that the row id is value (a parameter), by the system's operator.
std::string RowIdIs(const Connection& connection, const std::string& value) {
    // value is a parameter reference such as "$1", never a literal, so no value is written into
    // the text.
    return connection.Quoted(RowIdColumn) + " OPERATOR(pg_catalog.=) " + value;
}

}  // namespace

std::string SelectRows(const Connection& connection, const TableShape& table) {
    // The row id is result column 0 and the described columns follow in table.columnNames order;
    // RowColumns and ReadRow rely on that position.
    return "SELECT " + connection.Quoted(RowIdColumn) + ", " + QuotedList(connection, table.columnNames) + " FROM ONLY " +
           connection.Qualified(table.name);
}

Columns RowColumns(const TableShape& table) {
    Columns columns{Column::Bigint};
    // Appends one Characters entry per described column: three columns give {Bigint, Characters,
    // Characters, Characters}, so the results come in binary form.
    columns.resize(1 + table.columnNames.size(), Column::Characters);
    return columns;
}

void ReadRow(const Result& result, int at, Row& row) {
    row.rowid = result.Number(at, 0);
    // Sized from the result's own column count less the row id: a result of three columns gives
    // two values.
    row.values.resize(static_cast<std::size_t>(PQnfields(result.Get()) - 1));
    // Bytes checks the row and column against the result, so a short answer gives "Database needs
    // repair" rather than a read beyond it.
    for (std::size_t i = 0; i < row.values.size(); ++i) row.values[i].assign(result.Bytes(at, static_cast<int>(i + 1)));
}

// Update binds the values as $1 to $n and the row id as $n+1: with two columns its text ends "=
// ROW($1, $2) WHERE" the row id "= $3". Insert returns the new row id as its one bigint column.
Records::Records(Connection& connection, const TableShape& table)
    : read_(connection, SelectRows(connection, table) + " WHERE " + RowIdIs(connection, "$1"), RowColumns(table)),
      insert_(connection,
              "INSERT INTO " + connection.Qualified(table.name) + " (" + QuotedList(connection, table.columnNames) +
                  ") VALUES (" + ParameterList(1, table.columnNames.size()) + ") RETURNING " +
                  connection.Quoted(RowIdColumn),
              {Column::Bigint}),
      update_(connection,
              "UPDATE ONLY " + connection.Qualified(table.name) + " SET (" + QuotedList(connection, table.columnNames) +
                  ") = ROW(" + ParameterList(1, table.columnNames.size()) + ") WHERE " +
                  RowIdIs(connection, "$" + std::to_string(table.columnNames.size() + 1)),
              {}),
      delete_(connection, "DELETE FROM ONLY " + connection.Qualified(table.name) + " WHERE " + RowIdIs(connection, "$1"), {}),
      count_(connection, "SELECT pg_catalog.count(*) FROM ONLY " + connection.Qualified(table.name), {Column::Bigint}) {}

bool Records::Read(std::int64_t rowid, Row& row) {
    const Result result = read_.Run(Params().Number(rowid));
    // A row id matches one record at most; more rows are refused before any is read.
    result.ExpectAtMost(1);
    if (result.Rows() == 0) return false;
    ReadRow(result, 0, row);
    return true;
}

std::int64_t Records::Insert(const std::vector<std::string>& values) { return insert_.Run(ValueParams(values)).Number(0, 0); }

bool Records::Update(std::int64_t rowid, const std::vector<std::string>& values) {
    // Changed reads the count the command reports, 0 when no record has that row id.
    return update_.Run(ValueParams(values).Number(rowid)).Changed() > 0;
}

bool Records::Delete(std::int64_t rowid) { return delete_.Run(Params().Number(rowid)).Changed() > 0; }

std::uint32_t Records::Count() { return static_cast<std::uint32_t>(count_.Run({}).Number(0, 0)); }

}  // namespace qrvn::pg
