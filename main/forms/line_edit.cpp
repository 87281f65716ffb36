/*
 * Moves and deletions step from a byte offset to the next or previous character start by skipping
 * UTF-8 continuation bytes. Every edit takes the line by value and returns the changed copy.
 * Counting and offset lookups map between byte offsets and screen cells, one cell per character.
 */
#include "forms/line_edit.h"

namespace qrvn::forms {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

// In "aé", stored as 'a', 0xC3, 0xA9, NextCharacter(0) is 1 and NextCharacter(1) is 3.
std::size_t NextCharacter(const std::string& text, std::size_t caret) {
    if (caret >= text.size()) return text.size();
    ++caret;
    while (caret < text.size() && IsContinuationByte(text[caret])) ++caret;
    return caret;
}

// An offset past the end is first clamped to the end; in "aé", PreviousCharacter(3) is 1.
std::size_t PreviousCharacter(const std::string& text, std::size_t caret) {
    if (caret > text.size()) caret = text.size();
    if (caret == 0) return 0;
    --caret;
    while (caret > 0 && IsContinuationByte(text[caret])) --caret;
    return caret;
}

// Counts character starts below bytes, so an offset inside a character counts that character.
std::size_t CharacterCount(const std::string& text, std::size_t bytes) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < bytes && at < text.size(); at = NextCharacter(text, at)) ++count;
    return count;
}

std::size_t CharacterCount(const std::string& text) { return CharacterCount(text, text.size()); }

std::size_t OffsetOfCharacter(const std::string& text, std::size_t characters) {
    std::size_t at = 0;
    for (; characters > 0 && at < text.size(); --characters) at = NextCharacter(text, at);
    return at;
}

// Assumes the caret is on a character start and typed is whole characters; the caret ends just
// after the inserted text.
LineEdit Insert(LineEdit line, const std::string& typed) {
    line.text.insert(line.caret, typed);
    line.caret += typed.size();
    return line;
}

// At the start, PreviousCharacter returns 0, so nothing is erased.
LineEdit DeleteBefore(LineEdit line) {
    const std::size_t start = PreviousCharacter(line.text, line.caret);
    line.text.erase(start, line.caret - start);
    line.caret = start;
    return line;
}

// At the end, NextCharacter returns the size, so the length erased is 0.
LineEdit DeleteAt(LineEdit line) {
    line.text.erase(line.caret, NextCharacter(line.text, line.caret) - line.caret);
    return line;
}

LineEdit MoveLeft(LineEdit line) {
    line.caret = PreviousCharacter(line.text, line.caret);
    return line;
}

LineEdit MoveRight(LineEdit line) {
    line.caret = NextCharacter(line.text, line.caret);
    return line;
}

LineEdit MoveHome(LineEdit line) {
    line.caret = 0;
    return line;
}

LineEdit MoveEnd(LineEdit line) {
    line.caret = line.text.size();
    return line;
}

// An offset inside a character moves back to its start: in "aé", position 2 gives 1.
LineEdit MoveTo(LineEdit line, std::size_t position) {
    if (position >= line.text.size()) return MoveEnd(line);
    while (position > 0 && IsContinuationByte(line.text[position])) --position;
    line.caret = position;
    return line;
}

}  // namespace qrvn::forms
