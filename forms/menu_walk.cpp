/*
 * Keeps the open menus as a list of indices and changes it. MenuItemsAt follows the indices from
 * the menu bar down to a level, and HighlightedItem reads the last one. WalkMenu and ClickMenuItem
 * change the list and activate items through Activate. Each index must be valid for its list;
 * nothing here checks.
 */
#include "forms/menu_walk.h"

namespace qrvn::forms {

namespace {

// Brings any index, negative ones too, into 0..count-1: Wrap(-1, 3) = (-1 % 3 + 3) % 3 = 2. count
// must not be zero.
int Wrap(int index, int count) { return (index % count + count) % count; }

// Opens the highlighted item's submenu, or closes the menus and returns the item's name.
std::optional<std::string> Activate(const WindowSpec& spec, MenuPath& path) {
    const MenuItemSpec& item = HighlightedItem(spec, path);
    if (!item.items.empty()) {
        // The submenu opens with its first item highlighted.
        path.levels.push_back(0);
        return std::nullopt;
    }
    path.levels.clear();
    return item.name;
}

void NeighbourMenu(const WindowSpec& spec, MenuPath& path, int step) {
    // With 4 menus, Left from menu 0 opens menu 3 with its first item highlighted.
    OpenMenu(path, Wrap(path.levels[0] + step, static_cast<int>(spec.menuBar.size())));
}

}  // namespace

const std::vector<MenuItemSpec>& MenuItemsAt(const WindowSpec& spec, const MenuPath& path, int level) {
    const std::vector<MenuItemSpec>* items = &spec.menuBar;
    // Level 1 yields the drop-down of menu levels[0]; each further level descends into the chosen
    // item's submenu.
    for (int at = 0; at < level; ++at) items = &(*items)[path.levels[at]].items;
    return *items;
}

const MenuItemSpec& HighlightedItem(const WindowSpec& spec, const MenuPath& path) {
    const int level = static_cast<int>(path.levels.size()) - 1;
    return MenuItemsAt(spec, path, level)[path.levels[level]];
}

void OpenMenu(MenuPath& path, int barIndex) { path.levels = {barIndex, 0}; }

std::optional<std::string> WalkMenu(const WindowSpec& spec, MenuPath& path, MenuMove move) {
    if (!path.IsOpen()) return std::nullopt;
    const int innermost = static_cast<int>(path.levels.size()) - 1;
    const int count = static_cast<int>(MenuItemsAt(spec, path, innermost).size());
    // Two entries mean a drop-down of the menu bar; three or more mean a submenu.
    const bool inSubmenu = innermost > 1;
    switch (move) {
        case MenuMove::Up: path.levels[innermost] = Wrap(path.levels[innermost] - 1, count); break;
        case MenuMove::Down: path.levels[innermost] = Wrap(path.levels[innermost] + 1, count); break;
        case MenuMove::Enter: return Activate(spec, path);
        case MenuMove::Right:
            // Otherwise Right goes to the next menu of the bar, and since OpenMenu replaces the
            // whole path, any open submenus close too.
            if (!HighlightedItem(spec, path).items.empty()) return Activate(spec, path);
            NeighbourMenu(spec, path, +1);
            break;
        case MenuMove::Left:
            if (inSubmenu) path.levels.pop_back();
            else NeighbourMenu(spec, path, -1);
            break;
        case MenuMove::Escape:
            if (inSubmenu) path.levels.pop_back();
            else path.levels.clear();
            break;
    }
    return std::nullopt;
}

std::optional<std::string> ClickMenuItem(const WindowSpec& spec, MenuPath& path, int level, int index) {
    // Keeps the levels above the clicked box and drops the deeper ones, so a click in a parent box
    // closes the submenus below it.
    path.levels.resize(level + 1);
    path.levels[level] = index;
    return Activate(spec, path);
}

}  // namespace qrvn::forms
