#pragma once
// A one-line text field on screen: the text scrolls left just far enough to keep the
// caret in view. Used by the window's text boxes and by the input box.

#include <cstddef>
#include <optional>
#include <string>

#include "forms/canvas.h"

namespace qrvn::forms {

// Draws text in area (one row) in the Field style. With a caret the field has the focus: the text scrolls to show it and the cursor goes there. Without
// one the text shows from its start.
void DrawTextField(Canvas& canvas, const Rect& area, const std::string& text, std::optional<std::size_t> caret);

// Where a click at column puts the caret, for the field drawn as above.
std::size_t CaretAtColumn(const Rect& area, const std::string& text, std::optional<std::size_t> caret, int column);

}  // namespace qrvn::forms
