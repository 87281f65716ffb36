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

// Inserts in bulk insert mode: records are kept and written kBatchRows at a time by one
// statement, which spares SQLite most of its work per statement. The statement names no
// row id: SQLite gives the records the row ids that follow the table's last one, in the
// order they came, which spares it a search of the table for every row id given.
class BatchedInserts {
public:
    static constexpr std::size_t kBatchRows = 100;

    BatchedInserts(sqlite3* db, const TableShape& table);

    // Keeps the record of values (one per described column), which is to get row id
    // rowid: the next after the one the record kept before it is to get. true when the
    // batch is full.
    bool Add(std::int64_t rowid, const std::vector<std::string>& values);
    std::size_t Kept() const { return kept_; }
    // The row id the first kept record is to get; Write gives the kept records their row
    // ids only while it follows the table's last row id.
    std::int64_t FirstRowid() const { return firstRowid_; }
    // Writes the kept records in the order they came, and lets them go.
    void Write();

private:
    // Binds the kept record number row to statement, from parameter first on.
    void BindRecord(sqlite::Statement& statement, std::size_t row, int first) const;

    const TableShape& table_;
    sqlite::LazyStatement batch_;  // kBatchRows records
    sqlite::LazyStatement single_;
    std::size_t kept_ = 0;
    std::int64_t firstRowid_ = 0;
    std::string values_;              // the kept values end to end
    std::vector<std::size_t> ends_;  // where each kept value ends in values_
};

class TableRecords {
public:
    TableRecords(sqlite3* db, const TableShape& table);

    // Fills row with the record at rowid; false when there is no such record.
    bool Read(std::int64_t rowid, Row& row);
    // The new record's row id.
    std::int64_t Insert(const std::vector<std::string>& values);
    // The highest row id of the table; 0 when it is empty.
    std::int64_t LastRowid();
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
    sqlite::LazyStatement lastRowid_;
};

}  // namespace qrvn
