#pragma once
// The records of one table on the server, read and written by row id (their values as
// record_values.h keeps them; the server computes their key columns: pg_catalog.h).
// Every statement names the table alone (ONLY): the rows of a table made to inherit
// from it never come into what is read, counted or changed.

#include <cstdint>
#include <string>
#include <vector>

#include "pg_connection.h"
#include "pg_statement.h"
#include "record_values.h"
#include "table_shape.h"

namespace qrvn::pg {

// The statement text that selects the row id, then the described columns, of table, and
// the columns of its rows.
std::string SelectRows(const Connection& connection, const TableShape& table);
Columns RowColumns(const TableShape& table);
// Fills row from row number `at` of a binary result of a SelectRows statement.
void ReadRow(const Result& result, int at, Row& row);

class Records {
public:
    Records(Connection& connection, const TableShape& table);

    // Fills row with the record at rowid; false when there is no such record.
    bool Read(std::int64_t rowid, Row& row);
    // The new record's row id.
    std::int64_t Insert(const std::vector<std::string>& values);
    // false when there is no record at rowid.
    bool Update(std::int64_t rowid, const std::vector<std::string>& values);
    bool Delete(std::int64_t rowid);
    std::uint32_t Count();

private:
    Statement read_;
    Statement insert_;
    Statement update_;
    Statement delete_;
    Statement count_;
};

}  // namespace qrvn::pg
