#pragma once
// The lines of the import files: unscrambling them and splitting them into the fields of
// a zip code record. A line is ZIP|ST|CITY|AC after unscrambling; fields after the
// fourth are read and ignored.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/zip_table.h"

namespace qrvn {

// The fields of the line being parsed, in slots 1 to 20 (slot 0 is never used). It lives
// as long as the program and is not emptied between lines.
inline constexpr int FieldListSlots = 20;
extern std::array<std::string, FieldListSlots + 1> FieldList;

// The position of a character in a text, counted from 1. Wide enough for lines of any
// length.
using TextPosition = std::int64_t;

// Replaces text with the line, every character other than line feed, carriage return,
// blank and "|" moved up by ImportOffset; same length (text's room is reused). Throws
// RunError("Illegal function call") when a moved code falls outside 0..255.
void UnscrambleLine(std::string_view line, std::string& text);

// The field of text that starts at character number position (below 1 counts as 1):
// a leading run of blanks, tabs and NULs is part of the field, then everything up to the
// first character of delimiters or the end of the text. The result is empty when the
// text is empty, when position lies beyond its end, when the text ends within the
// leading run, or when a delimiter stands right at the start. After a non-empty result
// position is the character after the delimiter, or the length of the text plus 1; after
// an empty result it is unchanged. The result is a view into text.
std::string_view NextField(TextPosition& position, std::string_view text, std::string_view delimiters);

// Fills record from one line as read from an import file: unscrambles it, splits it at
// "|" into FieldList until the first empty field (which is stored too), and writes
// fields 1 to 4 into ZipCode, State, City and AreaCode, each cut or blank-filled to its
// width. A column at or after the first empty field becomes blank: a short line never
// keeps a value of an earlier line. Throws RunError("Illegal function call") from
// UnscrambleLine and RunError("Subscript out of range") when the first 20 fields are all
// non-empty. The unscrambled line is kept, as FieldList is, in a buffer that lives as
// long as the program, so that parsing a line costs no allocation once the buffers have
// grown to the longest line (and no two threads may parse at once).
void ParseImportLine(std::string_view line, ZipCodeRecord& record);

}  // namespace qrvn
