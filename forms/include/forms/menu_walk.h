#pragma once
// Which menus are open, and walking them with the keyboard.

#include <optional>
#include <string>
#include <vector>

#include "forms/form.h"

namespace qrvn::forms {

// The open menus: empty when none is open. levels[0] is the menu's place on the menu
// bar; levels[1] the highlighted item of that menu; when that item's submenu is open,
// levels[2] is the highlighted item in it, and so on.
struct MenuPath {
    std::vector<int> levels;
    bool IsOpen() const { return !levels.empty(); }
};

// The items shown by the open menu box at level (1 = the drop-down of the menu bar).
const std::vector<MenuItemSpec>& MenuItemsAt(const WindowSpec& spec, const MenuPath& path, int level);
// The highlighted item of the innermost open menu box.
const MenuItemSpec& HighlightedItem(const WindowSpec& spec, const MenuPath& path);

// Opens the menu at place barIndex with its first item highlighted.
void OpenMenu(MenuPath& path, int barIndex);

enum class MenuMove { Up, Down, Left, Right, Enter, Escape };

// Up/Down move in the innermost menu (wrapping); Right and Enter open a submenu;
// Left and Escape close a submenu; Left/Right in a drop-down of the menu bar go to the
// neighbouring menu (Right from a submenu item without one too); Escape in a drop-down
// closes the menus. Enter on an item without submenu closes the menus and returns the
// item's name, for the caller to choose it.
std::optional<std::string> WalkMenu(const WindowSpec& spec, MenuPath& path, MenuMove move);

// What a click on item index of the open box at level does: highlights it; opens its
// submenu, or closes the menus and returns its name when it has none.
std::optional<std::string> ClickMenuItem(const WindowSpec& spec, MenuPath& path, int level, int index);

}  // namespace qrvn::forms
