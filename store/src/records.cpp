#include "records.h"

#include <sqlite3.h>

namespace qrvn {

namespace {

void BindValues(sqlite::Statement& statement, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) statement.Bind(static_cast<int>(i + 1), values[i]);
}

}  // namespace

void ReadRow(sqlite::Statement& statement, const TableShape& table, Row& row) {
    row.rowid = statement.Number(0);
    row.values.resize(table.columnNames.size());
    for (std::size_t i = 0; i < row.values.size(); ++i) row.values[i].assign(statement.Text(static_cast<int>(i + 1)));
}

TableRecords::TableRecords(sqlite3* db, const TableShape& table)
    : db_(db),
      table_(table),
      read_(db, "SELECT rowid, " + sqlite::NameList(table.columnNames) + " FROM " + sqlite::QuotedName(table.name) + " WHERE rowid = ?1"),
      insert_(db, "INSERT INTO " + sqlite::QuotedName(table.name) + " (" + sqlite::NameList(table.columnNames) + ") VALUES (" +
                      sqlite::ParameterList(table.columnNames.size()) + ")"),
      update_(db, "UPDATE " + sqlite::QuotedName(table.name) + " SET (" + sqlite::NameList(table.columnNames) + ") = (" +
                      sqlite::ParameterList(table.columnNames.size()) + ") WHERE rowid = ?" +
                      std::to_string(table.columnNames.size() + 1)),
      delete_(db, "DELETE FROM " + sqlite::QuotedName(table.name) + " WHERE rowid = ?1"),
      count_(db, "SELECT count(*) FROM " + sqlite::QuotedName(table.name)) {}

bool TableRecords::Read(std::int64_t rowid, Row& row) {
    sqlite::Statement& statement = read_.Get();
    sqlite::StatementRun run(statement);
    statement.Bind(1, rowid);
    if (!statement.Step()) return false;
    ReadRow(statement, table_, row);
    return true;
}

std::int64_t TableRecords::Insert(const std::vector<std::string>& values) {
    sqlite::Statement& statement = insert_.Get();
    sqlite::StatementRun run(statement);
    BindValues(statement, values);
    statement.Step();
    return sqlite3_last_insert_rowid(db_);
}

bool TableRecords::Update(std::int64_t rowid, const std::vector<std::string>& values) {
    sqlite::Statement& statement = update_.Get();
    sqlite::StatementRun run(statement);
    BindValues(statement, values);
    statement.Bind(static_cast<int>(values.size() + 1), rowid);
    statement.Step();
    return sqlite3_changes(db_) > 0;
}

bool TableRecords::Delete(std::int64_t rowid) {
    sqlite::Statement& statement = delete_.Get();
    sqlite::StatementRun run(statement);
    statement.Bind(1, rowid);
    statement.Step();
    return sqlite3_changes(db_) > 0;
}

std::uint32_t TableRecords::Count() {
    sqlite::Statement& statement = count_.Get();
    sqlite::StatementRun run(statement);
    statement.Step();
    return static_cast<std::uint32_t>(statement.Number(0));
}

}  // namespace qrvn
