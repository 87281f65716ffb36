#pragma once
// Draws the window and its open menus onto a canvas (see layout.h for where each part
// stands).

#include "forms/canvas.h"
#include "forms/form.h"
#include "forms/menu_walk.h"

namespace qrvn::forms {

// The window with its frame, title bar, menu bar and controls showing their current
// texts; the cursor goes to the caret when a text box has the focus.
void DrawWindow(Canvas& canvas, const Form& form);

// Over a drawn window: the open menu's title highlighted and the open menu boxes, with
// the highlighted items marked and key names right-aligned. Hides the cursor.
void DrawMenus(Canvas& canvas, const WindowSpec& spec, const MenuPath& path);

}  // namespace qrvn::forms
