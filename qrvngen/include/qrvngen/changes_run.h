#pragma once
// qrvngen --changes: lists every row users added, changed or deleted in the zip code
// table since the last import (last_import.h; rows matched as row_matching.h says), with
// the shipped values beside the current ones, on standard output, read at one moment
// (HoldSnapshot) beside any program that edits the table. It changes nothing, but opening
// a database that has no last import yet makes its table, empty.
//
//   csv   a header row
//           change,zip,state,city,area_code,shipped_zip,shipped_state,shipped_city,shipped_area_code
//         then one line per row, each line ended by CR LF: change is "added", "changed"
//         or "deleted"; the current values are empty for a deleted row, the shipped ones
//         for an added row; a field holding a comma or a double quote is put in double
//         quotes, its double quotes doubled (RFC 4180).
//   json  an array, one object a line:
//           {"change": "changed", "current": {"zip": ..., "state": ..., "city": ...,
//            "area_code": ...}, "shipped": {...}}
//         with null for the side a row lacks; "[]" when there is no change.
// Values are the fields without their blank fill, in zip code order; csv in the locale's
// character set, json in UTF-8, every control character as a visible escape (as QRVS
// --format writes them, qrvs/row_writer.h).
//
// Failures: a database that is not there: RunError FileNotFound (nothing made); a
// database with no last import (built by an earlier Quorvane, before its first update):
// RunError NoLastImport, nothing listed; every failure of the store.

namespace qrvn {

enum class ChangesFormat { Csv, Json };

void RunChanges(ChangesFormat format);

}  // namespace qrvn
