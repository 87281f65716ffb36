#pragma once
// qrvs --check FILE: an address list checked against the zip code table, row by row,
// as a stream (one record in memory at a time, the table held once: zip_check.h).
//
// The list is CSV with a header row (list_reader.h), FILE or standard input ("-"); its
// columns are found by their names (list_columns.h). Every row is written back with its
// answer (checked_rows.h), in the order read. When standard error is a terminal, a line
// there counts the rows while a long list is checked, and a summary line at the end
// gives the count of each status: "qrvs: 1000 rows: 990 ok, 4 wrong_state, 3
// wrong_city, 2 unknown_zip, 1 bad_zip".
//
// Exit status, and what standard error says:
//   0  every row is ok (a list without rows too)
//   1  some row is not; or the database is missing ("qrvs: PATH can not be located."),
//      fails (the store's message), or standard output cannot take the rows
//   2  the list cannot be read: "qrvs: FILE: REASON" (the system's reason, or the
//      ListError of list_reader.h and list_columns.h: no header row, no zip code
//      column, a row too long)
//
// Failures: a StoreError is thrown (the caller reports it); everything else is
// reported here.

#include <optional>
#include <string>

#include "qrvs/list_columns.h"
#include "qrvs/row_writer.h"

namespace qrvn::quick {

// What --check asks for (qrvs_options.h).
struct CheckRequest {
    std::string file;  // "-": standard input
    Format format = Format::Csv;
    bool headerRow = true;
    std::optional<ColumnNames> columns;
};

// Checks the list and gives the exit status.
int CheckList(const CheckRequest& request, const std::string& databasePath);

}  // namespace qrvn::quick
