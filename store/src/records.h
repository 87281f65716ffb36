#pragma once
// The records of one table of a store file, read and written by row id (their values as
// record_values.h keeps them).

#include <cstdint>
#include <string>
#include <vector>

#include "catalog.h"
#include "record_values.h"
#include "sqlite_statement.h"

namespace qrvn {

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
