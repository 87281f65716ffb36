/*
 * Paints a form's window and its open menus onto a canvas, taking all geometry from layout
 * functions of the WindowSpec. DrawWindow fills and frames the window area and clears the cursor.
 * It then paints the title bar over the top frame row and the menu bar on the row below, then each
 * control in spec order. DrawMenus is drawn afterwards, on top of the window. It highlights the
 * open bar title and drops one box per menu level, each with its highlighted item.
 */
#include "forms/draw_window.h"

#include "forms/layout.h"
#include "forms/text_field.h"

namespace qrvn::forms {

namespace {

void DrawTitleBar(Canvas& canvas, const WindowSpec& spec) {
    const Rect area = WindowArea(spec);
    // The horizontal line runs between the corners and repaints the top frame row in the title
    // style.
    for (int column = area.column + 1; column < area.Right(); ++column) canvas.Put(area.row, column, U'─', Style::Title);
    canvas.Put(area.row, area.column, U'┌', Style::Title);
    canvas.Put(area.row, area.Right(), U'┐', Style::Title);
    const Rect box = ControlMenuBox(spec);
    // The caption is written last, so a long caption covers these boxes.
    canvas.Write(box.row, box.column, U"[■]", Style::Title);
    canvas.Write(area.row, area.Right() - 6, U"[▼][▲]", Style::Title);
    const std::string caption = " " + spec.caption + " ";
    canvas.Write(area.row, area.column + (area.width - Cells(caption)) / 2, caption, Style::Title);
}

void DrawMenuBar(Canvas& canvas, const WindowSpec& spec) {
    const Rect area = WindowArea(spec);
    // The menu bar fills the row below the title, inside the side frame.
    canvas.Fill(Rect{area.row + 1, area.column + 1, 1, area.width - 2}, Style::MenuBar);
    const std::vector<Rect> titles = MenuTitleAreas(spec);
    for (std::size_t i = 0; i < titles.size(); ++i)
        canvas.Write(titles[i].row, titles[i].column + 1, spec.menuBar[i].caption, Style::MenuBar);
}

void DrawTextBox(Canvas& canvas, const Form& form, const ControlSpec& control) {
    const WindowSpec& spec = form.Spec();
    // The frame is optional and drawn around the control area; the text goes into the separate
    // TextArea.
    if (control.framed) canvas.Frame(ControlArea(spec, control), Style::Window);
    DrawTextField(canvas, TextArea(spec, control), form.GetText(control.name), FocusedCaret(form, control));
}

void DrawButton(Canvas& canvas, const Form& form, const ControlSpec& control) {
    const Rect area = ControlArea(form.Spec(), control);
    const bool focused = form.Focused() == control.name;
    canvas.Frame(area, Style::Window);
    // The face sits on the middle row of the button's area: a 3-row area puts it one row below the
    // top frame.
    const Rect face{area.row + area.height / 2, area.column + 1, 1, area.width - 2};
    const Style style = focused ? Style::ButtonFocused : Style::Button;
    canvas.Fill(face, style);
    canvas.WriteCaption(face.row, face.column + (face.width - CaptionCells(control.text)) / 2, control.text, style);
}

void DrawControl(Canvas& canvas, const Form& form, const ControlSpec& control) {
    switch (control.kind) {
        case ControlKind::Label: {
            const Rect area = ControlArea(form.Spec(), control);
            canvas.Write(area.row, area.column, control.text, Style::Window, area.width);
            break;
        }
        case ControlKind::TextBox: DrawTextBox(canvas, form, control); break;
        case ControlKind::Button: DrawButton(canvas, form, control); break;
    }
}

// One row per item inside the frame; only the item whose index equals highlighted gets the
// selected style.
void DrawMenuBox(Canvas& canvas, const Rect& box, const std::vector<MenuItemSpec>& items, int highlighted) {
    canvas.Fill(box, Style::Menu);
    canvas.Frame(box, Style::Menu);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const Style style = i == highlighted ? Style::MenuSelected : Style::Menu;
        const Rect line{box.row + 1 + i, box.column + 1, 1, box.width - 2};
        canvas.Fill(line, style);
        canvas.Write(line.row, line.column + 1, CaptionName(items[i].caption), style);
        // Items without subitems show their key right-aligned; items with subitems show an arrow
        // in the last cell.
        if (items[i].items.empty()) {
            const std::string key = CaptionKey(items[i].caption);
            canvas.Write(line.row, line.Right() - Cells(key), key, style);
        } else {
            canvas.Write(line.row, line.Right() - 1, U"►", style);
        }
    }
}

}  // namespace

void DrawWindow(Canvas& canvas, const Form& form) {
    const WindowSpec& spec = form.Spec();
    const Rect area = WindowArea(spec);
    canvas.cursor.reset();
    canvas.Fill(area, Style::Window);
    canvas.Frame(area, Style::Window);
    DrawTitleBar(canvas, spec);
    DrawMenuBar(canvas, spec);
    for (const ControlSpec& control : spec.controls) DrawControl(canvas, form, control);
}

void DrawMenus(Canvas& canvas, const WindowSpec& spec, const MenuPath& path) {
    // Draws nothing while no menu is open.
    if (!path.IsOpen()) return;
    canvas.cursor.reset();
    // levels[0] is the index of the open bar title; levels[k + 1] is the highlighted item in box
    // k.
    const Rect title = MenuTitleAreas(spec)[path.levels[0]];
    canvas.Fill(title, Style::MenuSelected);
    canvas.Write(title.row, title.column + 1, spec.menuBar[path.levels[0]].caption, Style::MenuSelected);
    const std::vector<Rect> boxes = MenuBoxes(spec, path);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const int level = static_cast<int>(k) + 1;
        DrawMenuBox(canvas, boxes[k], MenuItemsAt(spec, path, level), path.levels[level]);
    }
}

}  // namespace qrvn::forms
