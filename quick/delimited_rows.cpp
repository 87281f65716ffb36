/*
 * Writes rows as delimited lines through WriteData: a header of the field names, then one line a
 * record, each value made showable and quoted only where needed.
 */
#include "quick/delimited_rows.h"

namespace qrvn::quick {

void DelimitedRows::BeginRows() {
    std::string line;
    for (const NamedField& named : NamedFields) {
        if (!line.empty()) line += dialect_.separator;
        line += named.name;
    }
    WriteData(line + dialect_.lineEnd);
}

void DelimitedRows::Row(const ZipCodeRecord& record) {
    std::string line;
    for (const NamedField& named : NamedFields) {
        if (named.field != NamedFields[0].field) line += dialect_.separator;
        line += Field(term::ShowableText(FieldValue(record, named.field), charset_));
    }
    WriteData(line + dialect_.lineEnd);
}

std::string DelimitedRows::Field(const std::string& value) const {
    // Quoting happens only in a quoting dialect and for a value holding the separator or a double
    // quote, whose quotes are doubled: say "x" becomes "say ""x""".
    if (!dialect_.quotesFields || value.find_first_of(std::string{dialect_.separator, '"'}) == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace qrvn::quick
