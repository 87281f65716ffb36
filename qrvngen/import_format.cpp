#include "qrvngen/import_format.h"

#include <algorithm>

#include "qrvngen/import_offset.h"
#include "qrvngen/run_error.h"

namespace qrvn {

std::array<std::string, FieldListSlots + 1> FieldList;

namespace {

constexpr std::string_view ImportDelimiters = "|";

// The record's columns in field order: field 1 fills ZipCode, and so on.
constexpr ZipField ImportColumns[] = {ZipField::ZipCode, ZipField::State, ZipField::City, ZipField::AreaCode};

// What each stored code unscrambles to, or -1 for a code moved out of 0..255.
constexpr std::array<int, 256> UnscrambledCodes = [] {
    std::array<int, 256> codes{};
    for (int stored = 0; stored < 256; ++stored) {
        const int code = IsKeptImportCharacter(static_cast<unsigned char>(stored)) ? stored : stored + ImportOffset;
        codes[static_cast<std::size_t>(stored)] = code >= 0 && code <= 255 ? code : -1;
    }
    return codes;
}();

// The line being parsed, unscrambled; its room is reused from line to line.
std::string LineText;

bool IsLeadingFill(char c) { return c == ' ' || c == '\t' || c == '\0'; }

}  // namespace

void UnscrambleLine(std::string_view line, std::string& text) {
    text.resize(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int code = UnscrambledCodes[static_cast<unsigned char>(line[i])];
        if (code < 0) throw RunError(RunCode::IllegalFunctionCall);
        text[i] = static_cast<char>(static_cast<unsigned char>(code));
    }
}

std::string_view NextField(TextPosition& position, std::string_view text, std::string_view delimiters) {
    const TextPosition length = static_cast<TextPosition>(text.size());
    const TextPosition start = std::max<TextPosition>(position, 1);
    if (start > length) return {};
    std::size_t at = static_cast<std::size_t>(start - 1);  // counted from 0 from here on
    while (at < text.size() && IsLeadingFill(text[at])) ++at;
    if (at == text.size()) return {};
    // One delimiter (the import files' "|") is looked for with a single search.
    const std::size_t found =
        delimiters.size() == 1 ? text.find(delimiters.front(), at) : text.find_first_of(delimiters, at);
    const std::size_t stop = found == std::string_view::npos ? text.size() : found;
    const std::size_t first = static_cast<std::size_t>(start - 1);
    if (stop == first) return {};
    // The position after the delimiter: its own (counted from 1) plus 1.
    position = found == std::string_view::npos ? length + 1 : static_cast<TextPosition>(found) + 2;
    return text.substr(first, stop - first);
}

void ParseImportLine(std::string_view line, ZipCodeRecord& record) {
    UnscrambleLine(line, LineText);
    TextPosition position = 1;
    int slot = 0;
    do {
        ++slot;
        if (slot > FieldListSlots) throw RunError(RunCode::SubscriptOutOfRange);
        FieldList[slot].assign(NextField(position, LineText, ImportDelimiters));
    } while (!FieldList[slot].empty());
    // slot now holds the empty field that ended the split; no column after it takes a
    // value, whatever FieldList still holds there from an earlier line.
    for (int field = 1; field <= 4; ++field) {
        record.Set(ImportColumns[field - 1], field < slot ? std::string_view(FieldList[field]) : std::string_view());
    }
}

}  // namespace qrvn
