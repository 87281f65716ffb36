/*
 * Turns one import line into a zip code record: the line is unscrambled byte by byte, split at |
 * into the 1-based FieldList slots until a field comes back empty, and fields 1 to 4 fill ZipCode,
 * State, City and AreaCode.
 */
#include "gen/import_format.h"

#include <algorithm>

#include "gen/import_offset.h"
#include "gen/run_error.h"

namespace qrvn {

// Slot 0 is unused; the slots are shared by all lines, so one keeps its text until a later line
// overwrites it.
std::array<std::string, FieldListSlots + 1> FieldList;

namespace {

constexpr std::string_view ImportDelimiters = "|";

// The record's columns in field order: field 1 fills ZipCode, and so on.
constexpr ZipField ImportColumns[] = {ZipField::ZipCode, ZipField::State, ZipField::City, ZipField::AreaCode};

bool IsLeadingFill(char c) { return c == ' ' || c == '\t' || c == '\0'; }

}  // namespace

std::string UnscrambleLine(std::string_view line) {
    std::string text(line);
    for (char& c : text) {
        const unsigned char stored = static_cast<unsigned char>(c);
        if (IsKeptImportCharacter(stored)) continue;
        const int code = stored + ImportOffset;
        // A shifted code outside 0 to 255 fails the whole line with IllegalFunctionCall.
        if (code < 0 || code > 255) throw RunError(RunCode::IllegalFunctionCall);
        c = static_cast<char>(static_cast<unsigned char>(code));
    }
    return text;
}

std::string NextField(TextPosition& position, std::string_view text, std::string_view delimiters) {
    const TextPosition length = static_cast<TextPosition>(text.size());
    const auto charAt = [text](TextPosition at) { return text[static_cast<std::size_t>(at - 1)]; };
    // position is 1-based; a value below 1 starts at the first character.
    const TextPosition start = std::max<TextPosition>(position, 1);
    if (start > length) return {};
    TextPosition at = start;
    while (at <= length && IsLeadingFill(charAt(at))) ++at;
    // A rest made only of fill gives an empty field and leaves position unchanged.
    if (at > length) return {};
    while (at <= length && delimiters.find(charAt(at)) == std::string_view::npos) ++at;
    // A delimiter right at start gives an empty field, position unchanged.
    if (at == start) return {};
    position = (at <= length) ? at + 1 : length + 1;
    // The text is cut from start, so it keeps any leading fill; "12345|NY" from position 1 gives
    // "12345" and position 7.
    return std::string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(at - start)));
}

void ParseImportLine(std::string_view line, ZipCodeRecord& record) {
    const std::string text = UnscrambleLine(line);
    TextPosition position = 1;
    int slot = 0;
    do {
        ++slot;
        // A line with more fields than FieldListSlots fails with SubscriptOutOfRange.
        if (slot > FieldListSlots) throw RunError(RunCode::SubscriptOutOfRange);
        FieldList[slot] = NextField(position, text, ImportDelimiters);
    } while (!FieldList[slot].empty());
    // slot now holds the empty field that ended the split; no column after it takes a
    // value, whatever FieldList still holds there from an earlier line.
    for (int field = 1; field <= 4; ++field) {
        record.Set(ImportColumns[field - 1], field < slot ? std::string_view(FieldList[field]) : std::string_view());
    }
}

}  // namespace qrvn
