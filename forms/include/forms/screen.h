#pragma once
// The whole screen as the terminal shows it at one moment.

#include "forms/canvas.h"
#include "forms/dialog_box.h"
#include "forms/form.h"
#include "forms/menu_walk.h"

namespace qrvn::forms {

// The empty desktop; the window over it once it is visible, with its open menus; the
// open dialog (if any) over everything. A dialog opened before the window is shown
// stands on the empty desktop.
Canvas PaintScreen(const Form& form, const MenuPath& menus, const DialogBox* dialog);

}  // namespace qrvn::forms
