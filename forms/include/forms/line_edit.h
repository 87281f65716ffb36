#pragma once
// Editing one line of single-byte text (see canvas.h) at a caret: each byte is one
// character, so no edit can split a character.

#include <cstddef>
#include <string>

namespace qrvn::forms {

struct LineEdit {
    std::string text;
    std::size_t caret = 0;  // 0..text.size()
};

// Each edit returns the changed line; the input is left as it was.
LineEdit Insert(LineEdit line, const std::string& typed);
LineEdit DeleteBefore(LineEdit line);  // Backspace; nothing at the start
LineEdit DeleteAt(LineEdit line);      // Delete; nothing at the end
LineEdit MoveLeft(LineEdit line);
LineEdit MoveRight(LineEdit line);
LineEdit MoveHome(LineEdit line);
LineEdit MoveEnd(LineEdit line);
// Moves the caret to position, clamped to the text.
LineEdit MoveTo(LineEdit line, std::size_t position);

}  // namespace qrvn::forms
