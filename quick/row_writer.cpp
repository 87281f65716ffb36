/*
 * Picks the row writer for an output format and holds helpers the writers share: a field's value
 * without its trailing blank fill, and raw writes to standard output whose failure is checked
 * afterwards through the stream's error flag.
 */
#include "quick/row_writer.h"

#include <cstdio>

#include "quick/delimited_rows.h"
#include "quick/json_rows.h"
#include "quick/text_rows.h"

namespace qrvn::quick {

std::unique_ptr<RowWriter> MakeRowWriter(Format format, term::TextScreen& screen, const std::string& searchLine) {
    switch (format) {
    case Format::Text: return std::make_unique<TextRows>(screen, searchLine);
    case Format::Csv: return std::make_unique<DelimitedRows>(DelimitedRows::Csv);
    case Format::Tsv: return std::make_unique<DelimitedRows>(DelimitedRows::Tsv);
    case Format::Json: return std::make_unique<JsonRows>();
    }
    // Reached only by a Format value outside the four cases, and the caller then gets null.
    return nullptr;
}

std::string FieldValue(const ZipCodeRecord& record, ZipField field) {
    std::string value = record.Get(field);
    // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the value
    // becomes empty.
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

void WriteData(std::string_view data) { std::fwrite(data.data(), 1, data.size(), stdout); }

// The error flag stays set once a write fails, so one check after all writes covers them.
bool DataOutputFailed() { return std::ferror(stdout) != 0; }

}  // namespace qrvn::quick
