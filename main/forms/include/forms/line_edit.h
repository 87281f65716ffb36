#pragma once
// Editing one line of UTF-8 text at a caret. The caret is a byte offset that always
// stands on the start of a character; moves and deletions step over whole characters,
// so a multi-byte character is never split.

#include <cstddef>
#include <string>

namespace qrvn::forms {

struct LineEdit {
    std::string text;
    std::size_t caret = 0;  // byte offset, 0..text.size()
};

// The offset of the character after / before the one at caret (clamped to the text).
std::size_t NextCharacter(const std::string& text, std::size_t caret);
std::size_t PreviousCharacter(const std::string& text, std::size_t caret);

// Number of characters (code points) in text[0, bytes); one screen cell each.
std::size_t CharacterCount(const std::string& text, std::size_t bytes);
std::size_t CharacterCount(const std::string& text);
// The byte offset of the character at position `characters` (clamped to the end).
std::size_t OffsetOfCharacter(const std::string& text, std::size_t characters);

// Each edit returns the changed line; the input is left as it was.
LineEdit Insert(LineEdit line, const std::string& typed);
LineEdit DeleteBefore(LineEdit line);  // Backspace; nothing at the start
LineEdit DeleteAt(LineEdit line);      // Delete; nothing at the end
LineEdit MoveLeft(LineEdit line);
LineEdit MoveRight(LineEdit line);
LineEdit MoveHome(LineEdit line);
LineEdit MoveEnd(LineEdit line);
// Moves the caret to byte offset position, clamped to the text and to a character start.
LineEdit MoveTo(LineEdit line, std::size_t position);

}  // namespace qrvn::forms
