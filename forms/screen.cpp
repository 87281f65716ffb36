/*
 * Builds each screen image from scratch: the window and menus only while the form is visible, then
 * the dialog drawn last so it sits on top.
 */
#include "forms/screen.h"

#include "forms/draw_window.h"

namespace qrvn::forms {

Canvas PaintScreen(const Form& form, const MenuPath& menus, const DialogBox* dialog) {
    Canvas canvas;
    if (form.Visible()) {
        DrawWindow(canvas, form);
        DrawMenus(canvas, form.Spec(), menus);
    }
    if (dialog != nullptr) DrawDialog(canvas, *dialog);
    return canvas;
}

}  // namespace qrvn::forms
