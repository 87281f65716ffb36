/*
 * Maps each source character to its stored import form by subtracting ImportOffset, refusing
 * controls and any result that is not 1 to 255 or is a kept character; ScrambleImportLine rewrites
 * a line left to right and stops at the first refusal.
 */
#include "tools/import_scramble.h"

#include "qrvngen/import_offset.h"

namespace qrvn {

std::optional<char> ScrambledImportCharacter(unsigned char c) {
    if (c == ' ' || c == '|') return static_cast<char>(c);
    if (c < 32 || c == 127) return std::nullopt;
    // The int result may go negative, which the next test refuses.
    const int stored = c - ImportOffset;
    if (stored <= 0 || stored > 255 || IsKeptImportCharacter(static_cast<unsigned char>(stored))) {
        return std::nullopt;
    }
    return static_cast<char>(static_cast<unsigned char>(stored));
}

std::optional<std::size_t> ScrambleImportLine(std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const std::optional<char> stored = ScrambledImportCharacter(static_cast<unsigned char>(line[i]));
        if (!stored) return i;
        line[i] = *stored;
    }
    return std::nullopt;
}

}  // namespace qrvn
