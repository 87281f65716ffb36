/*
 * Writes zip code records to standard output as a JSON array, where BeginRows opens it, each Row
 * appends one object of named fields and End closes it. The anyRow_ flag, set by the first Row,
 * decides whether a comma goes before the next object and how End closes.
 */
#include "quick/json_rows.h"

#include "term/text_edge.h"

namespace qrvn::quick {

std::string JsonString(const std::string& text) {
    constexpr char HexDigits[] = "0123456789abcdef";
    std::string json = "\"";
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (code < 0x20) {
            json += "\\u00";
            json += HexDigits[code >> 4];
            json += HexDigits[code & 0x0F];
        } else {
            json += c;
        }
    }
    return json + '"';
}

void JsonRows::BeginRows() { WriteData("["); }

void JsonRows::Row(const ZipCodeRecord& record) {
    std::string object = anyRow_ ? ",\n  {" : "\n  {";
    for (const NamedField& named : NamedFields) {
        // A separator goes before every field except the one whose field equals the first entry's.
        if (named.field != NamedFields[0].field) object += ", ";
        object += JsonString(named.name) + ": " +
                  JsonString(term::ShowableText(FieldValue(record, named.field), term::Charset::Utf8));
    }
    WriteData(object + "}");
    anyRow_ = true;
}

// With no rows written the output is "[]" and a newline.
void JsonRows::End() { WriteData(anyRow_ ? "\n]\n" : "]\n"); }

}  // namespace qrvn::quick
