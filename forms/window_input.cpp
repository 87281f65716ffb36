/*
 * Turns keys and clicks on a running window into Form calls. For keys, F1 help comes first, then
 * open menus take all input, then keys that act on the whole window, and last a button press or a
 * text edit, chosen by the focused control. Clicks go to open menus, the control-menu box (which
 * ends the program), a menu title, or the topmost control hit. Also builds the message shown for
 * refused input.
 */
#include "forms/window_input.h"

#include <langinfo.h>

#include <cstdio>
#include <optional>

#include "forms/keys_help.h"
#include "forms/layout.h"
#include "forms/text_field.h"

namespace qrvn::forms {

namespace {

void ChooseIfAny(Form& form, const std::optional<std::string>& item) {
    if (item) form.Choose(*item);
}

// F10 closes every menu level; keys not listed are ignored while menus are open.
void MenuKey(Form& form, MenuPath& menus, const Key& key) {
    std::optional<MenuMove> move;
    switch (key.kind) {
        case KeyKind::Up: move = MenuMove::Up; break;
        case KeyKind::Down: move = MenuMove::Down; break;
        case KeyKind::Left: move = MenuMove::Left; break;
        case KeyKind::Right: move = MenuMove::Right; break;
        case KeyKind::Enter: move = MenuMove::Enter; break;
        case KeyKind::Escape: move = MenuMove::Escape; break;
        case KeyKind::F10: menus.levels.clear(); return;
        default: return;
    }
    ChooseIfAny(form, WalkMenu(form.Spec(), menus, *move));
}

// False when no control has the focused name.
bool FocusIsButton(const Form& form) {
    for (const ControlSpec& control : form.Spec().controls)
        if (control.name == form.Focused()) return control.kind == ControlKind::Button;
    return false;
}

void EditKey(Form& form, const Key& key) {
    switch (key.kind) {
        case KeyKind::Character:
        case KeyKind::Paste: form.Type(key.text); break;
        case KeyKind::Unstorable:
        case KeyKind::Undecodable: form.MessageBox(RefusedInputMessage(key), ButtonsOk, ""); break;
        case KeyKind::Left: form.CaretLeft(); break;
        case KeyKind::Right: form.CaretRight(); break;
        case KeyKind::Home: form.CaretHome(); break;
        case KeyKind::End: form.CaretEnd(); break;
        case KeyKind::Backspace: form.Backspace(); break;
        case KeyKind::Delete: form.DeleteForward(); break;
        default: break;
    }
}

// Clicks while menus are open: on an item of an open box, on a menu title, or elsewhere.
void MenuClick(Form& form, MenuPath& menus, int row, int column) {
    const WindowSpec& spec = form.Spec();
    const std::vector<Rect> boxes = MenuBoxes(spec, menus);
    // Walks from the innermost box outwards, so a submenu drawn over its parent wins.
    for (int k = static_cast<int>(boxes.size()) - 1; k >= 0; --k) {
        const Rect& box = boxes[k];
        if (!box.Contains(row, column)) continue;
        // The box's first row holds no item, so item 0 is one row below it.
        const int index = row - box.row - 1;
        const int level = k + 1;
        // A click on a row of the box with no item leaves the menus as they are.
        if (index >= 0 && index < static_cast<int>(MenuItemsAt(spec, menus, level).size()))
            ChooseIfAny(form, ClickMenuItem(spec, menus, level, index));
        return;
    }
    const std::vector<Rect> titles = MenuTitleAreas(spec);
    for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
        if (!titles[i].Contains(row, column)) continue;
        // levels[0] is the open top-level menu: clicking its title closes the menus, and another
        // title switches to that menu.
        if (i == menus.levels[0]) menus.levels.clear();
        else OpenMenu(menus, i);
        return;
    }
    // A click anywhere else closes all menus.
    menus.levels.clear();
}

void ControlClick(Form& form, const ControlSpec& control, int row, int column) {
    // Taken before Focus, since focusing may move the caret and the scroll offset the user clicked
    // on.
    const std::optional<std::size_t> shownCaret = FocusedCaret(form, control);  // the view the user clicked on
    form.Focus(control.name);
    if (control.kind == ControlKind::Button) {
        form.Press(control.name);
    } else if (control.kind == ControlKind::TextBox) {
        const Rect area = TextArea(form.Spec(), control);
        // Only a click on the text row places the caret.
        if (row == area.row) form.PlaceCaret(CaretAtColumn(area, form.GetText(control.name), shownCaret, column));
    }
}

}  // namespace

bool IsRefusedInput(const Key& key) { return key.kind == KeyKind::Unstorable || key.kind == KeyKind::Undecodable; }

std::string RefusedInputMessage(const Key& key) {
    char code[16];
    if (key.kind == KeyKind::Unstorable) {
        // At least four hex digits: code point 0x1F600 gives "U+1F600".
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(key.character));
        return std::string("The character ") + code + " was not typed: the zip code table holds Latin-1 characters only.";
    }
    std::string bytes;
    for (const char byte : key.text) {
        // Each byte is written as 0xHH, with a space before all but the first: bytes C3 28 give
        // "0xC3 0x28".
        std::snprintf(code, sizeof code, "%s0x%02X", bytes.empty() ? "" : " ", static_cast<unsigned char>(byte));
        bytes += code;
    }
    return "The input " + bytes + " was not typed: it is no character of the locale's character set (" +
           nl_langinfo(CODESET) + ").";
}

void WindowKey(Form& form, MenuPath& menus, const Key& key) {
    if (key.kind == KeyKind::F1) {
        // Open menus are closed before the help box is shown.
        menus.levels.clear();
        form.MessageBox(KeysHelp(form.Spec()), ButtonsOk, KeysHelpTitle);
        return;
    }
    if (menus.IsOpen()) {
        MenuKey(form, menus, key);
        return;
    }
    switch (key.kind) {
        case KeyKind::F10: OpenMenu(menus, 0); return;
        case KeyKind::Ctrl: form.CtrlKey(key.letter); return;
        case KeyKind::Alt: form.AltKey(key.letter); return;
        case KeyKind::Close: form.EndProgram(); return;
        case KeyKind::Tab: form.TabNext(); return;
        case KeyKind::BackTab: form.TabPrevious(); return;
        default: break;
    }
    // Enter or a space presses a focused button; any other key reaching a button is dropped.
    const bool pressesButton = key.kind == KeyKind::Enter || (key.kind == KeyKind::Character && key.text == " ");
    if (FocusIsButton(form)) {
        if (pressesButton) form.Press(form.Focused());
    } else {
        EditKey(form, key);
    }
}

void WindowClick(Form& form, MenuPath& menus, int row, int column) {
    if (menus.IsOpen()) {
        MenuClick(form, menus, row, column);
        return;
    }
    const WindowSpec& spec = form.Spec();
    if (ControlMenuBox(spec).Contains(row, column)) {
        form.EndProgram();
        return;
    }
    const std::vector<Rect> titles = MenuTitleAreas(spec);
    for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
        if (titles[i].Contains(row, column)) {
            OpenMenu(menus, i);
            return;
        }
    }
    // Later controls are drawn over earlier ones, so the last one hit is the one seen.
    const ControlSpec* hit = nullptr;
    for (const ControlSpec& control : spec.controls)
        if (ControlArea(spec, control).Contains(row, column)) hit = &control;
    if (hit != nullptr) ControlClick(form, *hit, row, column);
}

}  // namespace qrvn::forms
