/*
 * Writes the checked list as CSV, tab-separated text or JSON, gathering output in a buffer handed
 * to the settings' write function once it reaches WriteAt bytes and at End. Begin must come first:
 * it fixes the header's width, the JSON keys or the header line. Row repeats a row's fields and
 * adds the four answer values after them, and End closes the JSON array and flushes. BeginValue
 * and firstField_ place the separators, and AppendText quotes or escapes for the chosen format.
 */
#include "qrvs/checked_rows.h"

#include <algorithm>
#include <set>

#include "qrvs/json_rows.h"
#include "term/utf8.h"

namespace qrvn::quick {

namespace {

// What is gathered is written out once it is this long.
constexpr std::size_t WriteAt = std::size_t{1} << 16;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* AnswerNames[] = {"zip_status", "zip_city", "zip_state", "zip_area_code"};

std::string ColumnKey(std::size_t column) { return "column_" + std::to_string(column + 1); }

// text (a list's bytes) in UTF-8: as it is when it is UTF-8, else taken as Latin-1.
std::string AsUtf8(std::string_view text) {
    // Text that is already UTF-8 passes through; otherwise each byte becomes the code point of the
    // same value, so byte 0xE9 becomes C3 A9.
    if (term::IsText(text, term::Charset::Utf8)) return std::string(text);
    std::string utf8;
    for (const char c : text) utf8 += term::EncodeUtf8(static_cast<unsigned char>(c));
    return utf8;
}

// The json keys of header's fields: each unique, and none an answer's.
std::vector<std::string> JsonKeys(const std::vector<std::string_view>& header) {
    std::set<std::string> used(std::begin(AnswerNames), std::end(AnswerNames));
    std::vector<std::string> keys;
    for (std::size_t column = 0; column < header.size(); ++column) {
        // Header fields "zip", "" and "zip" give keys zip, column_2 and zip_2; a field named
        // zip_status gives zip_status_2, since the answer names are taken first.
        const std::string name = header[column].empty() ? ColumnKey(column) : AsUtf8(header[column]);
        std::string key = name;
        for (int count = 2; used.count(key) != 0; ++count) key = name + "_" + std::to_string(count);
        used.insert(key);
        keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace

void CheckedRows::Begin(const std::vector<std::string_view>& header) {
    width_ = header.size();
    if (settings_.format == Format::Json) {
        keys_ = JsonKeys(header);
        out_ += '[';
        return;
    }
    // The input's byte-order mark is passed on to CSV or TSV output even when no header row is
    // written.
    if (settings_.byteOrderMark) out_ += ByteOrderMark;
    if (!settings_.headerRow) return;
    firstField_ = true;
    for (const std::string_view name : header) AppendField("", name);
    for (const char* name : AnswerNames) {
        BeginValue("");
        AppendText(name);
    }
    EndLine();
}

void CheckedRows::Row(const std::vector<std::string_view>& fields, const ZipAnswer& answer) {
    firstField_ = true;
    if (settings_.format == Format::Json) out_ += anyRow_ ? ",\n  {" : "\n  {";
    // A row longer than the header keeps all its fields and a shorter one is padded with empty
    // fields; with a 3-field header, a 4-field row's last field gets the JSON key column_4.
    const std::size_t width = std::max(width_, fields.size());
    for (std::size_t column = 0; column < width; ++column) {
        const std::string_view field = column < fields.size() ? fields[column] : std::string_view();
        if (settings_.format != Format::Json) {
            AppendField({}, field);
        } else if (column < keys_.size()) {
            AppendField(keys_[column], field);
        } else {
            AppendField(ColumnKey(column), field);
        }
    }
    const HeldRow* const row = answer.row;
    // Without a matched row, the city, state and area code answers are empty.
    const std::string_view values[] = {StatusName(answer.status), row != nullptr ? row->city : std::string_view(),
                                       row != nullptr ? row->state : std::string_view(),
                                       row != nullptr ? row->areaCode : std::string_view()};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        BeginValue(AnswerNames[i]);
        shown_.clear();
        // JSON values are made showable for UTF-8, the other formats for the charset in the
        // settings.
        AppendShowable(shown_, values[i], settings_.format == Format::Json ? term::Charset::Utf8 : settings_.charset);
        AppendText(shown_);
    }
    if (settings_.format == Format::Json) {
        out_ += '}';
    } else {
        EndLine();
    }
    anyRow_ = true;
    if (out_.size() >= WriteAt) Flush();
}

void CheckedRows::End() {
    // With no rows an empty JSON list is written as "[]" on one line.
    if (settings_.format == Format::Json) out_ += anyRow_ ? "\n]\n" : "]\n";
    Flush();
}

void CheckedRows::BeginValue(std::string_view key) {
    if (settings_.format == Format::Json) {
        if (!firstField_) out_ += ", ";
        AppendJsonString(out_, key);
        out_ += ": ";
    } else if (!firstField_) {
        out_ += settings_.format == Format::Csv ? ',' : '\t';
    }
    firstField_ = false;
}

void CheckedRows::EndLine() { out_ += settings_.format == Format::Csv ? "\r\n" : "\n"; }

void CheckedRows::AppendField(std::string_view key, std::string_view field) {
    BeginValue(key);
    if (settings_.format == Format::Json) {
        AppendText(AsUtf8(field));
    } else if (settings_.toTerminal && term::HasControlCharacter(field)) {
        AppendText(term::ShowableTyped(field, settings_.charset));
    } else {
        AppendText(field);
    }
}

void CheckedRows::AppendText(std::string_view text) {
    switch (settings_.format) {
    case Format::Json: AppendJsonString(out_, text); return;
    case Format::Tsv:
        for (const char c : text) {
            switch (c) {
            // Escaping tab, newline, carriage return and backslash keeps each row on one line with
            // its tab count intact, and backslash escapes stay unambiguous.
            case '\t': out_ += "\\t"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\\': out_ += "\\\\"; break;
            default: out_ += c;
            }
        }
        return;
    default:
        // A field that begins with the byte-order mark's bytes is quoted too: as the first
        // bytes of a list, a reader would take them for the mark and drop them.
        if (!text.starts_with("\xEF\xBB\xBF") &&
            std::none_of(text.begin(), text.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; })) {
            out_ += text;
            return;
        }
        AppendQuoted(out_, text);
    }
}

void CheckedRows::Flush() {
    // An empty buffer leaves the write function uncalled.
    if (out_.empty()) return;
    settings_.write(out_);
    out_.clear();
}

}  // namespace qrvn::quick
