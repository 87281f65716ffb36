#pragma once
// The records of one table: moving them between the fixed-width record the programs use
// and the values the file keeps, and reading or writing them by row id.
//
// A value is kept without its trailing blanks (all blanks: the empty value) and is read
// back cut to its described width and padded with blanks to it.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog.h"
#include "sqlite_statement.h"

namespace qrvn {

// A record as the file keeps it: its row id and one value per described column.
struct Row {
    std::int64_t rowid = 0;
    std::vector<std::string> values;
};

// The record's column values as kept ("Type mismatch" when the record is not the
// table's record length).
std::vector<std::string> ValuesOfRecord(const TableShape& table, const std::string& record);
// Writes row's values into record (already of the record length), each cut to its
// described width and padded with blanks to it.
void FillRecord(const TableShape& table, const Row& row, std::string& record);
// Fills row from the ready row of a statement that selects the row id, then the
// described columns.
void ReadRow(sqlite::Statement& statement, const TableShape& table, Row& row);

class TableRecords {
public:
    TableRecords(sqlite3* db, const TableShape& table);

    // Fills row with the record at rowid; false when there is no such record.
    bool Read(std::int64_t rowid, Row& row);
    // The new record's row id.
    std::int64_t Insert(const std::vector<std::string>& values);
    // false when there is no record at rowid.
    bool Update(std::int64_t rowid, const std::vector<std::string>& values);
    bool Delete(std::int64_t rowid);
    std::uint32_t Count();

private:
    sqlite3* db_;
    const TableShape& table_;
    sqlite::LazyStatement read_;
    sqlite::LazyStatement insert_;
    sqlite::LazyStatement update_;
    sqlite::LazyStatement delete_;
    sqlite::LazyStatement count_;
};

}  // namespace qrvn
