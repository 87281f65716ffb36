#pragma once
// Turns keys and mouse clicks on the window into calls on the form model and moves
// through the menus. Terminal-free: the terminal layer feeds decoded keys and click
// positions, tests do the same.
//
// Keys while no menu is open: F10 opens the first menu; Ctrl+letter chooses the item
// with that shortcut; Alt+letter presses the button with that access letter; Alt+F4
// closes the window (ends the program); Tab and Shift+Tab walk the tab order; in a text
// box, characters are typed, a paste is typed as its text (Form::Type: no more than
// the box takes), a character beyond Latin-1 and bytes that are no character are
// refused with a message box (RefusedInputMessage), and Left, Right, Home, End, Backspace, Delete edit; on a button,
// Enter and Space press it. While a menu is open the arrows, Enter and Esc walk it (see
// WalkMenu), F10 closes it, and every other key is ignored. F1, with or without a menu
// open, closes the menus and shows the keys (KeysHelp) in a message box.
//
// Clicks: a menu title opens its menu (or closes it when open); an item of an open menu
// opens its submenu or is chosen; a click anywhere else closes the open menus and does
// nothing more. With no menu open, a click on a text box focuses it with the caret at the
// clicked place, on a button focuses and presses it, on the control-menu box closes the
// window.

#include <string>

#include "forms/form.h"
#include "forms/keys.h"
#include "forms/menu_walk.h"

namespace qrvn::forms {

void WindowKey(Form& form, MenuPath& menus, const Key& key);
// Input that no text box takes: a character beyond Latin-1 (Unstorable), bytes that are
// no character of the locale (Undecodable).
bool IsRefusedInput(const Key& key);
// What the box that refuses such a key says: the character's code point, or the bytes in
// hex with the locale's character set (nl_langinfo).
std::string RefusedInputMessage(const Key& key);
void WindowClick(Form& form, MenuPath& menus, int row, int column);

}  // namespace qrvn::forms
