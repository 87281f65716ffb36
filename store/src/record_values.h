#pragma once
// Records as a store keeps them: moving them between the fixed-width record the programs
// use and the values a database holds.
//
// A value is kept without its trailing blanks (all blanks: the empty value) and is read
// back cut to its described width and padded with blanks to it.

#include <cstdint>
#include <string>
#include <vector>

#include "table_shape.h"

namespace qrvn {

// A record as the database keeps it: its row id and one value per described column.
struct Row {
    std::int64_t rowid = 0;
    std::vector<std::string> values;
};

// Replaces values with the record's column values as kept ("Type mismatch" when the
// record is not the table's record length, values then unchanged). The strings already
// in values are reused, so that a caller who keeps values from record to record
// allocates nothing once they have grown to the widest values.
void ValuesOfRecord(const TableShape& table, const std::string& record, std::vector<std::string>& values);
// Writes row's values into record (already of the record length), each cut to its
// described width and padded with blanks to it.
void FillRecord(const TableShape& table, const Row& row, std::string& record);

}  // namespace qrvn
