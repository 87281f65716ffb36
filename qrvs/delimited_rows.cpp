/*
 * Writes records as csv or tsv lines: an optional header of NamedFields' names, then one line per
 * record built in line_ and written whole.
 */
#include "qrvs/delimited_rows.h"

namespace qrvn::quick {

void DelimitedRows::BeginRows() {
    if (!headerRow_) return;
    std::string line;
    for (const NamedField& named : NamedFields) {
        if (!line.empty()) line += dialect_.separator;
        line += named.name;
    }
    WriteData(line + dialect_.lineEnd);
}

void DelimitedRows::Row(const ZipCodeRecord& record) {
    line_.clear();
    for (const NamedField& named : NamedFields) {
        if (named.field != NamedFields[0].field) line_ += dialect_.separator;
        // AppendShowable appends, so shown_ must be emptied for each field.
        shown_.clear();
        AppendShowable(shown_, FieldValue(record, named.field), charset_);
        AppendField(shown_);
    }
    line_ += dialect_.lineEnd;
    WriteData(line_);
}

void DelimitedRows::AppendField(std::string_view value) {
    const char quoted[] = {dialect_.separator, '"'};
    // In csv, "A,B" holds the separator and is quoted; tsv never quotes, since quotesFields is
    // false.
    if (!dialect_.quotesFields || value.find_first_of(std::string_view(quoted, 2)) == std::string_view::npos) {
        line_ += value;
        return;
    }
    AppendQuoted(line_, value);
}

}  // namespace qrvn::quick
