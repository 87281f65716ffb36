/*
 * Computes where the window and its parts stand on the canvas. The client area starts two rows
 * below the window's top and one column in, and controls are placed relative to it. Menu titles
 * are laid along the bar, and the open menu boxes are stacked, each submenu box beside its parent.
 * Menu captions are split at a tab into a name and a key text, and a control gets a caret only
 * while it has the focus.
 */
#include "forms/layout.h"

#include <algorithm>

namespace qrvn::forms {

namespace {

// A drop-down menu box for items: name left, key name (or the submenu mark) right,
// a blank at either side and three between.
Rect MenuBoxAt(int row, int column, const std::vector<MenuItemSpec>& items) {
    int names = 0, keys = 0;
    for (const MenuItemSpec& item : items) {
        names = std::max(names, Cells(CaptionName(item.caption)));
        // An item with a submenu counts one cell for its mark instead of a key text.
        keys = std::max(keys, item.items.empty() ? Cells(CaptionKey(item.caption)) : 1);
    }
    // With names 4 cells wide and a key text "Ctrl+S" (6 cells), inner = 1+4+3+6+1 = 15 and the
    // box is 17 wide with its border; with no key texts, inner = 1+4+1 = 6.
    const int inner = 1 + names + (keys > 0 ? 3 + keys : 0) + 1;
    Rect box{row, column, static_cast<int>(items.size()) + 2, inner + 2};
    // Shifts the box left so it ends on the canvas, but never before column 0.
    box.column = std::max(0, std::min(box.column, Canvas::Columns - box.width));
    return box;
}

}  // namespace

Rect WindowArea(const WindowSpec& spec) { return Rect{spec.row, spec.column, spec.height, spec.width}; }

Point ClientOrigin(const WindowSpec& spec) { return Point{spec.row + 2, spec.column + 1}; }

Rect ControlArea(const WindowSpec& spec, const ControlSpec& control) {
    const Point origin = ClientOrigin(spec);
    return Rect{origin.row + control.row, origin.column + control.column, control.height, control.width};
}

Rect TextArea(const WindowSpec& spec, const ControlSpec& control) {
    const Rect area = ControlArea(spec, control);
    // Unframed text uses the control's top row; framed text uses the middle row inside the frame,
    // one column in on each side (height 3 gives row+1).
    if (!control.framed) return Rect{area.row, area.column, 1, area.width};
    return Rect{area.row + area.height / 2, area.column + 1, 1, area.width - 2};
}

Rect ControlMenuBox(const WindowSpec& spec) { return Rect{spec.row, spec.column + 1, 1, 3}; }

std::vector<Rect> MenuTitleAreas(const WindowSpec& spec) {
    std::vector<Rect> titles;
    int column = spec.column + 1;
    for (const MenuItemSpec& menu : spec.menuBar) {
        // Each title has a blank on either side, and titles follow one another from one column
        // inside the window's left edge.
        const int width = Cells(menu.caption) + 2;
        titles.push_back(Rect{spec.row + 1, column, 1, width});
        column += width;
    }
    return titles;
}

std::vector<Rect> MenuBoxes(const WindowSpec& spec, const MenuPath& path) {
    std::vector<Rect> boxes;
    if (!path.IsOpen()) return boxes;
    // levels[0] must be a valid index into the menu bar.
    const Rect title = MenuTitleAreas(spec)[path.levels[0]];
    boxes.push_back(MenuBoxAt(title.row + 1, title.column, MenuItemsAt(spec, path, 1)));
    for (int level = 2; level < static_cast<int>(path.levels.size()); ++level) {
        const Rect& parent = boxes.back();
        const std::vector<MenuItemSpec>& items = MenuItemsAt(spec, path, level);
        // The box's top border sits at the parent's border row plus the highlighted index, so its
        // first item lines up with the highlighted item; it starts one column right of the parent.
        Rect box = MenuBoxAt(parent.row + path.levels[level - 1], parent.Right() + 1, items);
        // A box that would reach the right edge goes to the left of its parent instead, clamped at
        // column 0.
        if (parent.Right() + box.width >= Canvas::Columns) box.column = std::max(0, parent.column - box.width);
        boxes.push_back(box);
    }
    return boxes;
}

// Without a tab, find gives npos and substr takes the whole caption.
std::string CaptionName(const std::string& caption) { return caption.substr(0, caption.find('\t')); }

std::string CaptionKey(const std::string& caption) {
    const std::size_t tab = caption.find('\t');
    return tab == std::string::npos ? "" : caption.substr(tab + 1);
}

std::optional<std::size_t> FocusedCaret(const Form& form, const ControlSpec& control) {
    if (form.Focused() != control.name) return std::nullopt;
    return form.Caret();
}

}  // namespace qrvn::forms
