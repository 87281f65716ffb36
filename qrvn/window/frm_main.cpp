/*
 * Describes the main window as plain data. FrmMain fills one WindowSpec with the caption, the
 * controls and the menu tree, using small helpers that build the spec structs. Control frames only
 * text boxes. The field boxes take their length limit from the record layout through PlaceOf, so a
 * change to a field's width carries over to its box. Items carry their shortcut letter, while
 * submenus nest their items as child lists.
 */
#include "window/frm_main.h"

#include "store/zip_table.h"

namespace qrvn {

namespace {

using forms::ControlKind;
using forms::ControlSpec;
using forms::MenuItemSpec;

// maxLength stays 0 unless a field width is passed; labels, buttons and txtStatus pass none.
ControlSpec Control(const char* name, ControlKind kind, int row, int column, int height, int width,
                    int tabIndex, bool tabStop, const char* text, std::size_t maxLength = 0) {
    const bool framed = kind == ControlKind::TextBox;
    return ControlSpec{name, kind, row, column, height, width, tabIndex, tabStop, framed, text, maxLength};
}

// A box that shows a field of the record takes no more characters than the field holds.
std::size_t FieldWidth(ZipField field) { return PlaceOf(field).width; }

// An item has no children, and passing no shortcut leaves it 0, as for Record Count.
MenuItemSpec Item(const char* name, const char* caption, char shortcut = 0) {
    return MenuItemSpec{name, caption, shortcut, {}};
}

// A menu takes no shortcut of its own; only its items do.
MenuItemSpec Menu(const char* name, const char* caption, std::vector<MenuItemSpec> items) {
    return MenuItemSpec{name, caption, 0, std::move(items)};
}

}  // namespace

forms::WindowSpec FrmMain() {
    constexpr ControlKind TextBox = ControlKind::TextBox;
    constexpr ControlKind Label = ControlKind::Label;
    constexpr ControlKind Button = ControlKind::Button;
    // Controls are listed in definition order, not tab order. Their tabIndex values give the tab
    // order: txtCity 0, txtState 1, txtZipCode 2, txtAreaCode 3, then CmdPrevious 4 and cmdNext 5.
    // Labels and txtStatus are not tab stops. A caption holds its Ctrl text after a tab. Delete
    // and Quit each open a submenu whose single item acts, so either one takes two choices.
    return forms::WindowSpec{
        "frmMain",
        "Quorvane v1.00",
        2,
        8,
        17,
        65,
        {
            Control("txtStatus", TextBox, 0, 51, 3, 12, 9, false, ""),
            Control("lblZip", Label, 7, 0, 1, 12, 8, false, "Zip Code:"),
            Control("lblState", Label, 5, 0, 1, 12, 7, false, "State:"),
            Control("lblAreaCode", Label, 7, 28, 1, 12, 10, false, "Area Code:"),
            Control("txtState", TextBox, 4, 15, 3, 5, 1, true, "", FieldWidth(ZipField::State)),
            Control("txtZipCode", TextBox, 6, 15, 3, 12, 2, true, "  ", FieldWidth(ZipField::ZipCode)),
            Control("txtAreaCode", TextBox, 6, 40, 3, 7, 3, true, "", FieldWidth(ZipField::AreaCode)),
            Control("CmdPrevious", Button, 10, 15, 3, 12, 4, true, "&Previous"),
            Control("cmdNext", Button, 10, 30, 3, 12, 5, true, "&Next"),
            Control("lblCity", Label, 3, 0, 1, 9, 6, false, "City:"),
            Control("txtCity", TextBox, 2, 15, 3, 28, 0, true, "", FieldWidth(ZipField::City)),
        },
        {
            Menu("mnuData", "Data",
                 {
                     Item("mnuAdd", "Add\tCtrl+A", 'A'),
                     Item("mnuBottom", "Bottom\tCtrl+B", 'B'),
                     Item("mnuClearForm", "Clear Form\tCtrl+C", 'C'),
                     Menu("mnuDelete", "Delete", {Item("mnuConfirmDelete", "Confirm Deletion")}),
                     Item("mnuEdit", "Update\tCtrl+U", 'U'),
                     Item("mnuNext", "Next\tCtrl+N", 'N'),
                     Item("mnuPrevious", "Previous\tCtrl+P", 'P'),
                     Item("mnuDataRecordCount", "Record Count"),
                     Item("mnuTop", "Top\tCtrl+T", 'T'),
                 }),
            Menu("mnuReports", "Reports", {Item("mnuSingleRpt", "Single Entry\tCtrl+R", 'R')}),
            Menu("mnuSearch", "Search",
                 {
                     Item("mnuSearchQuick", "Quick Search\tCtrl+S", 'S'),
                     Item("mnuSearchZipCode", "Zip Code"),
                     Item("mnuSearchAreaCode", "Area Code"),
                 }),
            Menu("mnuUtils", "Utils", {Item("mnuUtilsReindex", "Reindex the Databases")}),
            Menu("mnuInfo", "Info", {Item("mnuInfoVersion", "Program Version")}),
            Menu("mnuQuit", "Quit", {Item("mnuQuitConfirm", "Confirm")}),
        },
    };
}

}  // namespace qrvn
