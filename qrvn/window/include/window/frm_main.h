#pragma once
// The main window `frmMain` as data: its caption and place on the 80x25 screen, its eleven
// controls in the order the window defines them (positions relative to the client area;
// the four field boxes take no more characters than the record's fields hold), and its
// menu tree with the Ctrl shortcuts. No drawing and no behaviour: the forms
// toolkit draws it and the program binds its commands to the names.

#include "forms/form.h"

namespace qrvn {

forms::WindowSpec FrmMain();

}  // namespace qrvn
