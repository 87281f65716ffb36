/*
 * Writes the json format. BeginRows opens the array, each Row writes one object on its own line,
 * and End closes the array. anyRow_ puts a comma before every object but the first, and puts the
 * closing bracket on a new line only after a row, so an empty listing gives "[]".
 */
#include "qrvs/json_rows.h"


namespace qrvn::quick {

void AppendJsonString(std::string& json, std::string_view text) {
    constexpr char HexDigits[] = "0123456789abcdef";
    json += '"';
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
    json += '"';
}

void JsonRows::BeginRows() { WriteData("["); }

void JsonRows::Row(const ZipCodeRecord& record) {
    object_ = anyRow_ ? ",\n  {" : "\n  {";
    for (const NamedField& named : NamedFields) {
        if (named.field != NamedFields[0].field) object_ += ", ";
        AppendJsonString(object_, named.name);
        object_ += ": ";
        shown_.clear();
        AppendShowable(shown_, FieldValue(record, named.field), term::Charset::Utf8);
        AppendJsonString(object_, shown_);
    }
    object_ += '}';
    WriteData(object_);
    anyRow_ = true;
}

void JsonRows::End() { WriteData(anyRow_ ? "\n]\n" : "]\n"); }

}  // namespace qrvn::quick
