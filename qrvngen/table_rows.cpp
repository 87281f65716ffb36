/*
 * Opens the zip table and its last-import table in a database that must already exist, reads a
 * table whole into memory, and shows a record as its named fields joined by '|' in the terminal's
 * charset. OpenZipAndLastImport must run before AllRecords reads either handle.
 */
#include "qrvngen/table_rows.h"

#include "qrvngen/last_import.h"
#include "qrvngen/run_error.h"
#include "qrvs/row_writer.h"
#include "store/zip_table.h"
#include "term/text_edge.h"

namespace qrvn {

void OpenZipAndLastImport(const std::string& database) {
    // Opening would make a missing database, empty: there is nothing to update or list.
    if (!DatabaseExists(database)) throw RunError(RunCode::FileNotFound).At(DatabaseLocation(database));
    OpenTable(database, ZipTableName, ZipTableHandle, ZipTableDescriptor());
    OpenTable(database, LastImportTableName, LastImportTableHandle, ZipTableDescriptor());
}

Records AllRecords(TableHandle handle) {
    Records records;
    // One buffer of the record length is reused for every read.
    std::string record(ZipRecordLength, ' ');
    for (MoveFirst(handle); !AtEnd(handle); MoveNext(handle)) {
        ReadRecord(handle, record);
        records.push_back(record);
    }
    return records;
}

std::string ShownRow(const std::string& record) {
    ZipCodeRecord row;
    row.Bytes() = record;
    std::string shown;
    for (const quick::NamedField& named : quick::NamedFields) {
        // Comparing with the first named field puts '|' before every field but the first.
        if (named.field != quick::NamedFields[0].field) shown += '|';
        quick::AppendShowable(shown, quick::FieldValue(row, named.field), term::LocaleCharset());
    }
    return shown;
}

}  // namespace qrvn
