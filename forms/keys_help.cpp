/*
 * Builds the text of the key list that F1 shows: one line per key, with the key name padded to a
 * fixed column and its meaning after it, and lines joined by CR LF. Menu shortcuts are gathered
 * recursively through the submenus and named by their menu path. Each button with an access letter
 * gets an Alt line.
 */
#include "forms/keys_help.h"

#include "forms/layout.h"

namespace qrvn::forms {

namespace {

// Names are padded with blanks up to this column, so "Tab, Shift+Tab" (14 characters) gets 3
// blanks; resize cuts a longer name.
constexpr std::size_t KeyColumn = 17;

std::string Line(const std::string& key, const std::string& what) {
    std::string line = key;
    line.resize(KeyColumn, ' ');
    return line + what + "\r\n";
}

// The menu items with a shortcut, in menu order, each after its menu path.
void AddShortcuts(const std::vector<MenuItemSpec>& items, const std::string& path, std::string& help) {
    for (const MenuItemSpec& item : items) {
        const std::string name = path + CaptionName(item.caption);
        // A shortcut 'S' on item Save under menu File gives "Ctrl+S", padded, then "File > Save";
        // the recursion goes on into the item's submenu either way.
        if (item.shortcut != 0) help += Line(std::string("Ctrl+") + item.shortcut, name);
        AddShortcuts(item.items, name + " > ", help);
    }
}

std::string WithoutAccessMark(std::string caption) {
    const std::size_t mark = caption.find('&');
    if (mark != std::string::npos) caption.erase(mark, 1);
    return caption;
}

}  // namespace

std::string KeysHelp(const WindowSpec& spec) {
    std::string help = Line("F1", "this list");
    help += Line("F10", "the menus (arrows, Enter, Esc)");
    AddShortcuts(spec.menuBar, "", help);
    for (const ControlSpec& control : spec.controls) {
        const char letter = AccessLetter(control.text);
        if (control.kind == ControlKind::Button && letter != 0)
            help += Line(std::string("Alt+") + letter, "the " + WithoutAccessMark(control.text) + " button");
    }
    help += Line("Tab, Shift+Tab", "the next or the previous box or button");
    help += Line("Enter, Space", "press the button that has the focus");
    // This line is written out whole because its key text is longer than KeyColumn.
    help += "Arrows, Home, End, Backspace, Delete: edit the text\r\n";
    help += Line("Alt+F4", "close the window: the program ends");
    help += Line("Ctrl+Z", "stop the program (fg takes it up again)");
    // Removes the final CR LF (two bytes); help always holds the F1 line, so it is never shorter
    // than that.
    help.erase(help.size() - 2);  // no line break after the last line
    return help;
}

}  // namespace qrvn::forms
