#pragma once
// Scrambling the lines of a source text for the import files: the inverse of the
// generator's UnscrambleLine, by the rules of qrvngen/import_offset.h.

#include <cstddef>
#include <optional>
#include <string>

namespace qrvn {

// The stored form of character c of a source line, or none when an import file cannot
// carry it: a control character (codes 0 to 31 and 127), or one whose stored form would
// be a kept character, NUL, or fall outside 0..255. Blank and "|" are kept as they are.
std::optional<char> ScrambledImportCharacter(unsigned char c);

// Scrambles line in place. When a character cannot be carried, returns its index and
// leaves the line partly scrambled; none when every character was carried.
std::optional<std::size_t> ScrambleImportLine(std::string& line);

}  // namespace qrvn
