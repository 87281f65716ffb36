/*
 * Lists how the zip table now differs from the last import kept by the generator, as CSV or JSON.
 * RunChanges opens both tables, calls HoldSnapshot on the zip table and reads every row of each.
 * It pairs the rows with ChangesBetween and closes everything before the first byte of output.
 * Each change is added, deleted or changed. Both writers give the current row first, then the
 * shipped one, with every field passed through quick::AppendShowable.
 */
#include "qrvngen/changes_run.h"

#include <string>

#include "qrvngen/build_run.h"
#include "qrvngen/run_error.h"
#include "qrvngen/table_rows.h"
#include "qrvs/json_rows.h"
#include "qrvs/row_writer.h"
#include "store/store.h"
#include "term/text_edge.h"

namespace qrvn {

namespace {

// Decided by which side is missing: no before means added, no after means deleted, and both
// present means changed.
const char* KindOf(const RowChange& change) {
    if (!change.before) return "added";
    if (!change.after) return "deleted";
    return "changed";
}

// The four values of record as shown in format's character set; empty when no record.
std::vector<std::string> ShownValues(const std::optional<std::string>& record, term::Charset charset) {
    std::vector<std::string> values;
    ZipCodeRecord row;
    // The raw record bytes fill a default row, so the field values are read through the record's
    // own layout.
    if (record) row.Bytes() = *record;
    for (const quick::NamedField& named : quick::NamedFields) {
        // With no record each value stays empty, so every row still yields one value per named
        // field.
        std::string shown;
        if (record) quick::AppendShowable(shown, quick::FieldValue(row, named.field), charset);
        values.push_back(std::move(shown));
    }
    return values;
}

void AppendCsvField(std::string& line, const std::string& value) {
    // Every line begins with its kind, so each value gets a leading comma here.
    if (!line.empty()) line += ',';
    // Only a value holding a comma or a double quote is quoted, and each inner quote is doubled:
    // a"b becomes "a""b".
    if (value.find_first_of(",\"") == std::string::npos) {
        line += value;
        return;
    }
    line += '"';
    for (const char c : value) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
}

void WriteCsv(const std::vector<RowChange>& changes) {
    std::string header = "change";
    // The header is change, then each field name, then each name again prefixed with shipped_.
    // This matches the value order below, current row first.
    for (const char* side : {"", "shipped_"}) {
        for (const quick::NamedField& named : quick::NamedFields) header += std::string(",") + side + named.name;
    }
    quick::WriteData(header + "\r\n");
    // CSV uses the locale's character set, while JSON always uses UTF-8.
    const term::Charset charset = term::LocaleCharset();
    for (const RowChange& change : changes) {
        std::string line = KindOf(change);
        for (const std::string& value : ShownValues(change.after, charset)) AppendCsvField(line, value);
        for (const std::string& value : ShownValues(change.before, charset)) AppendCsvField(line, value);
        quick::WriteData(line + "\r\n");
    }
}

void AppendJsonRow(std::string& object, const std::optional<std::string>& record) {
    if (!record) {
        object += "null";
        return;
    }
    const std::vector<std::string> values = ShownValues(record, term::Charset::Utf8);
    object += '{';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) object += ", ";
        quick::AppendJsonString(object, quick::NamedFields[i].name);
        object += ": ";
        quick::AppendJsonString(object, values[i]);
    }
    object += '}';
}

void WriteJson(const std::vector<RowChange>& changes) {
    std::string json = "[";
    for (const RowChange& change : changes) {
        // Comparing addresses marks the first element, which opens without a separating comma.
        json += &change == &changes.front() ? "\n  {\"change\": " : ",\n  {\"change\": ";
        quick::AppendJsonString(json, KindOf(change));
        json += ", \"current\": ";
        AppendJsonRow(json, change.after);
        json += ", \"shipped\": ";
        AppendJsonRow(json, change.before);
        json += '}';
    }
    // An empty list is written as [] on one line.
    json += changes.empty() ? "]\n" : "\n]\n";
    quick::WriteData(json);
}

}  // namespace

void RunChanges(ChangesFormat format) {
    OpenZipAndLastImport(DatabasePath());
    HoldSnapshot(ZipTableHandle);
    const Records last = AllRecords(LastImportTableHandle);
    // With no rows kept from the last import there is nothing to compare, so the run fails and
    // names the database's location.
    if (last.empty()) throw RunError(RunCode::NoLastImport).At(DatabaseLocation(DatabasePath()));
    const std::vector<RowChange> changes = ChangesBetween(last, AllRecords(ZipTableHandle));
    CloseAll();
    if (format == ChangesFormat::Csv) {
        WriteCsv(changes);
    } else {
        WriteJson(changes);
    }
}

}  // namespace qrvn
