#pragma once
// Where the parts of the window stand on the screen; drawing and mouse hits share it.
//
// The window's top frame line is its title bar: "[■]" (the control-menu box; a click on
// it closes the window) at the left, the caption centred, "[▼][▲]" (minimise and
// maximise marks) at the right. The menu bar is the row below. The client area starts
// on the row after the menu bar and one column inside the left frame line, so a control
// at client (r, c) stands on the screen at (window row + 2 + r, window column + 1 + c).
// A framed text box's frame takes its outer cells; its text stands on the middle row
// inside the frame.

#include <optional>
#include <string>
#include <vector>

#include "forms/canvas.h"
#include "forms/form.h"
#include "forms/menu_walk.h"

namespace qrvn::forms {

Rect WindowArea(const WindowSpec& spec);
Point ClientOrigin(const WindowSpec& spec);
Rect ControlArea(const WindowSpec& spec, const ControlSpec& control);
// The cells in which a text box shows its text.
Rect TextArea(const WindowSpec& spec, const ControlSpec& control);
Rect ControlMenuBox(const WindowSpec& spec);

// The title of each menu on the menu bar, a blank either side of its caption.
std::vector<Rect> MenuTitleAreas(const WindowSpec& spec);
// The boxes of the open menus, outermost first: box k - 1 shows MenuItemsAt(level k).
std::vector<Rect> MenuBoxes(const WindowSpec& spec, const MenuPath& path);

// A menu caption's parts: the item's name, and the key name after the tab (or "").
std::string CaptionName(const std::string& caption);
std::string CaptionKey(const std::string& caption);

// The caret of a text box when it has the focus, none otherwise.
std::optional<std::size_t> FocusedCaret(const Form& form, const ControlSpec& control);

}  // namespace qrvn::forms
