/*
 * Reads and writes one table's records in SQLite through prepared statements kept for the life of
 * the object. TableRecords works on single records by row id. BatchedInserts gathers values into
 * one buffer and writes up to kBatchRows records per statement. Both hold a reference to the
 * TableShape given, so it must outlive them.
 */
#include "records.h"

#include <sqlite3.h>

#include <string_view>

namespace qrvn {

namespace {

// Binds values to parameters 1..n in order, so callers binding more parameters start after
// values.size().
void BindValues(sqlite::Statement& statement, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) statement.BindHeld(static_cast<int>(i + 1), values[i]);
}

// An INSERT of rows records, each its described columns' values, or with withRowid its
// row id and then those.
std::string InsertText(const TableShape& table, std::size_t rows, bool withRowid) {
    // Builds one "(?, ...)" group per row. For example, 2 rows of 3 columns give "(?, ?, ?), (?,
    // ?, ?)", 6 parameters numbered in row order.
    std::string text = "INSERT INTO " + sqlite::QuotedName(table.name) + " (" + (withRowid ? "rowid, " : "") +
                       sqlite::NameList(table.columnNames) + ") VALUES ";
    const std::size_t columns = table.columnNames.size() + (withRowid ? 1 : 0);
    for (std::size_t i = 0; i < rows; ++i) {
        text += i == 0 ? "(" : ", (";
        for (std::size_t column = 0; column < columns; ++column) text += column == 0 ? "?" : ", ?";
        text += ")";
    }
    return text;
}

}  // namespace

void ReadRow(sqlite::Statement& statement, const TableShape& table, Row& row) {
    row.rowid = statement.Number(0);
    row.values.resize(table.columnNames.size());
    // Column 0 of the statement is the row id, so described column i is read from statement column
    // i + 1.
    for (std::size_t i = 0; i < row.values.size(); ++i) row.values[i].assign(statement.Text(static_cast<int>(i + 1)));
}

// Each statement text is built by a lambda that refers to table, not by the constructor itself.
TableRecords::TableRecords(sqlite3* db, const TableShape& table)
    : db_(db),
      table_(table),
      read_(db,
            [&table] {
                return "SELECT rowid, " + sqlite::NameList(table.columnNames) + " FROM " + sqlite::QuotedName(table.name) +
                       " WHERE rowid = ?1";
            }),
      insert_(db, [&table] { return InsertText(table, 1, false); }),
      update_(db,
              [&table] {
                  // The values take parameters 1..n and the row id takes n + 1. For example, with
                  // 3 columns this gives "WHERE rowid = ?4", matching the Bind in Update.
                  return "UPDATE " + sqlite::QuotedName(table.name) + " SET (" + sqlite::NameList(table.columnNames) +
                         ") = (" + sqlite::ParameterList(table.columnNames.size()) + ") WHERE rowid = ?" +
                         std::to_string(table.columnNames.size() + 1);
              }),
      delete_(db, [&table] { return "DELETE FROM " + sqlite::QuotedName(table.name) + " WHERE rowid = ?1"; }),
      count_(db, [&table] { return "SELECT count(*) FROM " + sqlite::QuotedName(table.name); }),
      lastRowid_(db, [&table] { return "SELECT max(rowid) FROM " + sqlite::QuotedName(table.name); }) {}

bool TableRecords::Read(std::int64_t rowid, Row& row) {
    sqlite::Statement& statement = read_.Get();
    sqlite::StatementRun run(statement);
    statement.Bind(1, rowid);
    // No ready row means no record has that row id.
    if (!statement.Step()) return false;
    ReadRow(statement, table_, row);
    return true;
}

std::int64_t TableRecords::Insert(const std::vector<std::string>& values) {
    sqlite::Statement& statement = insert_.Get();
    sqlite::StatementRun run(statement);
    BindValues(statement, values);
    statement.Step();
    // Returns the row id SQLite gave the insert, because the statement names none.
    return sqlite3_last_insert_rowid(db_);
}

bool TableRecords::Update(std::int64_t rowid, const std::vector<std::string>& values) {
    sqlite::Statement& statement = update_.Get();
    sqlite::StatementRun run(statement);
    BindValues(statement, values);
    statement.Bind(static_cast<int>(values.size() + 1), rowid);
    statement.Step();
    // Counts the rows changed by this UPDATE, so an absent row id yields false.
    return sqlite3_changes(db_) > 0;
}

bool TableRecords::Delete(std::int64_t rowid) {
    sqlite::Statement& statement = delete_.Get();
    sqlite::StatementRun run(statement);
    statement.Bind(1, rowid);
    statement.Step();
    return sqlite3_changes(db_) > 0;
}

BatchedInserts::BatchedInserts(sqlite3* db, const TableShape& table)
    : table_(table),
      batch_(db, [&table] { return InsertText(table, kBatchRows, false); }),
      single_(db, [&table] { return InsertText(table, 1, false); }) {}

bool BatchedInserts::Add(std::int64_t rowid, const std::vector<std::string>& values) {
    // Only the first record's row id is kept. The others are taken to follow it, and rowid is
    // otherwise unused here.
    if (kept_++ == 0) firstRowid_ = rowid;
    for (const std::string& value : values) {
        values_ += value;
        // Stores the cumulative end offset of each value, so each value needs no string of its
        // own.
        ends_.push_back(values_.size());
    }
    return kept_ == kBatchRows;
}

void BatchedInserts::BindRecord(sqlite::Statement& statement, std::size_t row, int first) const {
    const std::size_t columns = table_.columnNames.size();
    for (std::size_t i = 0; i < columns; ++i) {
        const std::size_t at = row * columns + i;
        // A value begins where the one before it ends. For example, with 2 columns and values
        // "ab","c","de","", ends_ is [2,3,5,5], so row 1 column 1 has at 3, begins at 5 and is
        // empty.
        const std::size_t begin = at == 0 ? 0 : ends_[at - 1];
        // The bound views point into values_, which must stay unchanged until the statement has
        // run. Write clears values_ only afterwards.
        statement.BindHeld(first + static_cast<int>(i), std::string_view(values_).substr(begin, ends_[at] - begin));
    }
}

void BatchedInserts::Write() {
    const int parameters = static_cast<int>(table_.columnNames.size());
    const auto run = [&](sqlite::Statement& statement, std::size_t from, std::size_t rows) {
        sqlite::StatementRun reset(statement);
        // Row r's values take parameters from 1 + r * columns on, matching the order InsertText
        // laid out.
        for (std::size_t row = 0; row < rows; ++row) BindRecord(statement, from + row, 1 + static_cast<int>(row) * parameters);
        statement.Step();
    };
    if (Kept() == kBatchRows) {
        run(batch_.Get(), 0, kBatchRows);
    } else {
        // A partial batch is written one record at a time by the single-row statement. An empty
        // batch writes nothing.
        for (std::size_t row = 0; row < Kept(); ++row) run(single_.Get(), row, 1);
    }
    kept_ = 0;
    values_.clear();
    ends_.clear();
}

std::int64_t TableRecords::LastRowid() {
    sqlite::Statement& statement = lastRowid_.Get();
    sqlite::StatementRun run(statement);
    statement.Step();
    // The max of an empty table is NULL.
    return statement.Number(0);
}

std::uint32_t TableRecords::Count() {
    sqlite::Statement& statement = count_.Get();
    sqlite::StatementRun run(statement);
    statement.Step();
    // Truncates the count to 32 bits.
    return static_cast<std::uint32_t>(statement.Number(0));
}

}  // namespace qrvn
