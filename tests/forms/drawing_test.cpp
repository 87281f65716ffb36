// The window, its menus and the dialogs drawn on the screen grid: exact cells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/screen.h"
#include "term/utf8.h"
#include "window/frm_main.h"
#include "tests/support/scripted_dialogs.h"

namespace qrvn::forms {
namespace {

// The cells of row from column first to column last, as text.
std::string Cells(const Canvas& canvas, int row, int first, int last) {
    // Each cell holds one character, and each is encoded on its own, so a frame character such as
    // "│" adds several bytes but stands for one cell. The result can then be compared with the
    // UTF-8 literals below, covering last − first + 1 cells.
    std::string text;
    for (int column = first; column <= last; ++column) text += term::EncodeUtf8(canvas.At(row, column).character);
    return text;
}

// A main window that is shown and filled with one record, with the focus on a button, as the
// common starting screen for the drawing tests.
class MainWindowDrawing : public ::testing::Test {
protected:
    // Members are built in declaration order, so dialogs exists before form takes it; menus starts
    // with nothing open.
    MainWindowDrawing() : form(FrmMain(), {}, dialogs) {
        form.ShowWindow();
        // The city carries the blank fill of a 25-character record field: 10 letters and 15
        // blanks.
        form.SetText("txtCity", "HOLTSVILLE               ");
        form.SetText("txtState", "NY");
        form.SetText("txtZipCode", "00501");
        form.SetText("txtAreaCode", "631");
        form.SetText("txtStatus", "BOF");
        // With a button focused, no caret is drawn, so the screen has no cursor unless a test
        // moves the focus to a box.
        form.Focus("cmdNext");
    }

    // Paints the form and the current menu path, with the dialog on top when one is given.
    Canvas Screen(const DialogBox* dialog = nullptr) const { return PaintScreen(form, menus, dialog); }

    testing::ScriptedDialogs dialogs;
    Form form;
    MenuPath menus;
};

// The frame covers rows 2 to 18 and columns 8 to 72, which is 17 rows of 65 cells.
TEST_F(MainWindowDrawing, WindowStandsAtRowTwoColumnEightSeventeenByFiftyFive) {
    const Canvas screen = Screen();
    // Each string is one screen row from column 8, compared cell by cell, with frame characters
    // counting as one cell each.
    const std::vector<std::string> rows = {
        "┌[■]──────────────────── Quorvane v1.00 ──────────────────[▼][▲]┐",
        "│ Data  Reports  Search  Utils  Info  Quit                      │",
        "│                                                   ┌──────────┐│",
        "│                                                   │BOF       ││",
        "│               ┌──────────────────────────┐        └──────────┘│",
        "│City:          │HOLTSVILLE                │                    │",
        "│               ├───┬──────────────────────┘                    │",
        "│State:         │NY │                                           │",
        "│               ├───┴──────┐             ┌─────┐                │",
        "│Zip Code:      │00501     │ Area Code:  │631  │                │",
        "│               └──────────┘             └─────┘                │",
        "│                                                               │",
        "│               ┌──────────┐   ┌──────────┐                     │",
        "│               │ Previous │   │   Next   │                     │",
        "│               └──────────┘   └──────────┘                     │",
        "│                                                               │",
        "└───────────────────────────────────────────────────────────────┘",
    };
    // Entry i belongs to screen row 2 + i, and the message names the row that differs.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) EXPECT_EQ(Cells(screen, 2 + i, 8, 72), rows[i]) << "row " << 2 + i;
    // The rows above and below the frame are blank across all 80 columns.
    for (int row : {0, 1, 19, 24}) EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << row;
    // The margins on either side of the frame stay blank: 8 cells on the left and 7 on the right,
    // since 8 + 65 + 7 = 80.
    EXPECT_EQ(Cells(screen, 10, 0, 7), std::string(8, ' '));
    EXPECT_EQ(Cells(screen, 10, 73, 79), std::string(7, ' '));
}

TEST_F(MainWindowDrawing, StylesOfTitleMenuBarFieldsAndButtons) {
    const Canvas screen = Screen();
    // Row, column and expected style. Column 9 on row 7 is the "City:" label in window style.
    // Columns 25 to 50 on that row are the city's 26 inner cells, and column 51 is its frame.
    // Column 25 on row 15 lies inside Previous, and column 40 lies inside the focused Next button.
    const std::vector<std::tuple<int, int, Style>> cells = {
        {2, 8, Style::Title},  {2, 40, Style::Title},   {3, 10, Style::MenuBar},     {7, 25, Style::Field},
        {7, 50, Style::Field}, {7, 51, Style::Window},  {7, 9, Style::Window},       {15, 25, Style::Button},
        {15, 40, Style::ButtonFocused}, {1, 1, Style::Desktop},
    };
    for (const auto& [row, column, style] : cells)
        EXPECT_EQ(screen.At(row, column).style, style) << row << "," << column;
}

TEST_F(MainWindowDrawing, TextBoxesShowTheirInnerWidthAndNoMore) {
    // At 36 characters, this text is longer than every inner width listed below, the largest being
    // 26.
    const std::string long_text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The text row and first text column are where the box's inner cells begin; for example,
    // txtCity fills columns 25 to 50.
    const std::vector<std::tuple<std::string, int, int, int>> boxes = {
        // name, text row, first text column, inner width
        {"txtCity", 7, 25, 26}, {"txtState", 9, 25, 3}, {"txtZipCode", 11, 25, 10},
        {"txtAreaCode", 11, 50, 5}, {"txtStatus", 5, 61, 10},
    };
    // All boxes are filled first, so a single painting checks every one of them.
    for (const auto& [name, row, column, width] : boxes) form.SetText(name, long_text);
    const Canvas screen = Screen();
    for (const auto& [name, row, column, width] : boxes) {
        // With the focus on a button, no box scrolls, so each shows the first width characters of
        // its text.
        EXPECT_EQ(Cells(screen, row, column, column + width - 1), long_text.substr(0, width)) << name;
        // The frame cells on both sides stay in place: the text is cut off rather than drawn over
        // them.
        EXPECT_EQ(Cells(screen, row, column + width, column + width), "│") << name;
        EXPECT_EQ(Cells(screen, row, column - 1, column - 1), "│") << name;
    }
}

TEST_F(MainWindowDrawing, Latin1ShowsAsItsCharactersAndAControlCharacterAsAMark) {
    // Each byte is one Latin-1 character. 0xD1 and 0xFF are letters, while Esc, 0x9B and 0x7F are
    // control characters.
    form.SetText("txtCity", "CA\xD1ON \xFF\x1B]0;\x9B\x7F");  // as a damaged row holds it
    // This makes 7 letter cells, a mark, 3 cells for "]0;" and two marks, for 13 cells, plus 13
    // blanks to fill the 26 inner cells.
    EXPECT_EQ(Cells(Screen(), 7, 25, 50), "CAÑON ÿ\uFFFD]0;\uFFFD\uFFFD" + std::string(13, ' '));
}

TEST_F(MainWindowDrawing, ButtonCaptionsHideTheAmpersandAndAccentTheAccessLetter) {
    const Canvas screen = Screen();
    // The Previous button covers 12 cells, from column 24 to column 35, so its P stands at column
    // 26 after the frame and one blank.
    EXPECT_EQ(Cells(screen, 15, 24, 35), "│ Previous │");
    EXPECT_TRUE(screen.At(15, 26).accent);   // P
    EXPECT_FALSE(screen.At(15, 27).accent);
    // Next covers columns 39 to 50, and its N stands at column 43, after the frame and three
    // blanks.
    EXPECT_EQ(Cells(screen, 15, 39, 50), "│   Next   │");
    EXPECT_TRUE(screen.At(15, 43).accent);   // N
    // Across the whole canvas, only the two access letters are accented; the menu bar titles carry
    // no accent.
    int accented = 0;
    for (int row = 0; row < Canvas::Rows; ++row)
        for (int column = 0; column < Canvas::Columns; ++column) accented += screen.At(row, column).accent ? 1 : 0;
    EXPECT_EQ(accented, 2);
    EXPECT_FALSE(screen.cursor.has_value());  // a button has the focus
}

TEST_F(MainWindowDrawing, FocusedBoxScrollsToKeepTheCaretInView) {
    // The text ends at index 40, which needs 14 cells more than the box's 26.
    const std::string city = "Llanfairpwllgwyngyll Gogerychwyrndrobwll";  // 40 characters, 26 shown
    form.SetText("txtCity", city);
    form.Focus("txtCity");  // caret at the end: the text scrolls so that the caret stands in the last cell
    Canvas screen = Screen();
    // For the caret after character 40 to fall in the last cell, column 50, the view starts at
    // character 15 (40 − 25 = 15). Characters 15 to 39 then fill columns 25 to 49, and the caret
    // cell is blank.
    EXPECT_EQ(Cells(screen, 7, 25, 50), city.substr(15) + " ");
    ASSERT_TRUE(screen.cursor.has_value());
    EXPECT_EQ(screen.cursor->row, 7);
    EXPECT_EQ(screen.cursor->column, 50);
    // Home scrolls the view back to character 0, so the first 26 characters show and the cursor is
    // at column 25.
    form.CaretHome();
    screen = Screen();
    EXPECT_EQ(Cells(screen, 7, 25, 50), city.substr(0, 26));
    EXPECT_EQ(screen.cursor->column, 25);
    // Two steps right bring the caret to character 2, still within the view, so nothing scrolls
    // and the cursor moves to column 27.
    form.CaretRight();
    form.CaretRight();
    EXPECT_EQ(Screen().cursor->column, 27);
}

TEST_F(MainWindowDrawing, OpenMenuShowsItsItemsWithKeyNamesRightAligned) {
    // The first number picks the menu bar title. Each further number is the highlighted item of an
    // open menu, counted from 0, where Add is 0 and Delete is 3.
    menus.levels = {0, 3, 0};  // Data, "Delete" highlighted, its submenu open on "Confirm Deletion"
    const Canvas screen = Screen();
    const std::vector<std::string> data = {
        "┌───────────────────────┐", "│ Add            Ctrl+A │", "│ Bottom         Ctrl+B │",
        "│ Clear Form     Ctrl+C │", "│ Delete              ► │", "│ Update         Ctrl+U │",
        "│ Next           Ctrl+N │", "│ Previous       Ctrl+P │", "│ Record Count          │",
        "│ Top            Ctrl+T │", "└───────────────────────┘",
    };
    // The Data menu is 25 cells wide and hangs from row 4, under the menu bar on row 3, with its
    // left frame at column 9, where " Data " begins.
    for (int i = 0; i < static_cast<int>(data.size()); ++i) EXPECT_EQ(Cells(screen, 4 + i, 9, 33), data[i]) << i;
    // The submenu opens against the Data menu's right frame. Its single item stands on row 8,
    // beside Delete.
    EXPECT_EQ(Cells(screen, 7, 34, 53), "┌──────────────────┐");
    EXPECT_EQ(Cells(screen, 8, 34, 53), "│ Confirm Deletion │");
    EXPECT_EQ(Cells(screen, 9, 34, 53), "└──────────────────┘");
    // Column 10 is in "Data", and column 16 is the R of "Reports", which keeps the menu bar style.
    EXPECT_EQ(screen.At(3, 10).style, Style::MenuSelected);  // the "Data" title
    EXPECT_EQ(screen.At(3, 16).style, Style::MenuBar);
    EXPECT_EQ(screen.At(8, 12).style, Style::MenuSelected);  // "Delete"
    EXPECT_EQ(screen.At(5, 12).style, Style::Menu);
    EXPECT_EQ(screen.At(8, 40).style, Style::MenuSelected);  // "Confirm Deletion"
    // While a menu is open, no cursor is drawn, even though nothing else changed the focus.
    EXPECT_FALSE(screen.cursor.has_value());
}

TEST_F(MainWindowDrawing, MenuAtTheRightEndOpensBelowItsTitle) {
    // Quit is the sixth title, at index 5.
    menus.levels = {5, 0};  // Quit
    const Canvas screen = Screen();
    // On the menu bar, " Quit " covers columns 45 to 50, and its menu opens with its left frame at
    // column 45.
    EXPECT_EQ(Cells(screen, 3, 45, 50), " Quit ");
    EXPECT_EQ(Cells(screen, 4, 45, 55), "┌─────────┐");
    EXPECT_EQ(Cells(screen, 5, 45, 55), "│ Confirm │");
    EXPECT_EQ(Cells(screen, 6, 45, 55), "└─────────┘");
}

TEST_F(MainWindowDrawing, MessageBoxIsCentredWithWrappedLinesAndItsTitle) {
    // "\r\n" separates the lines. The first line is wrapped between words, so "of" ends a
    // 57-character line, and "the" begins the next.
    const DialogBox box = MakeMessageBox(
        "A message long enough that it cannot stand on one line of the box, so it is wrapped between words.\r\n"
        "Second line",
        ButtonsYesNo, "Build Database");
    const Canvas screen = Screen(&box);
    // The box covers rows 8 to 15 and columns 9 to 69, 61 cells wide, with 19 spare columns of
    // which 9 are on the left. Top to bottom: frame with title, blank, three text lines, blank,
    // buttons, frame.
    const std::vector<std::string> rows = {
        "┌───────────────────── Build Database ──────────────────────┐",
        "│                                                           │",
        "│ A message long enough that it cannot stand on one line of │",
        "│ the box, so it is wrapped between words.                  │",
        "│ Second line                                               │",
        "│                                                           │",
        "│                    [  Yes  ]  [  No  ]                    │",
        "└───────────────────────────────────────────────────────────┘",
    };
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) EXPECT_EQ(Cells(screen, 8 + i, 9, 69), rows[i]) << i;
    // Column 35 lies inside the title " Build Database ", which is centred in the top frame.
    EXPECT_EQ(screen.At(8, 35).style, Style::Title);
    // Yes comes first and has the focus. Its Y is at column 33 and the N of No at column 44, and
    // both first letters are accented.
    EXPECT_EQ(screen.At(14, 33).style, Style::ButtonFocused);  // Yes has the focus
    EXPECT_EQ(screen.At(14, 44).style, Style::Button);
    EXPECT_TRUE(screen.At(14, 33).accent);  // Y
    EXPECT_TRUE(screen.At(14, 44).accent);  // N
}

TEST(DialogDrawing, BoxOpenedBeforeTheWindowIsShownStandsOnTheEmptyScreen) {
    testing::ScriptedDialogs dialogs;
    // This window is never shown, so only the box is drawn, over blank cells.
    const Form hidden(FrmMain(), {}, dialogs);
    // The leading blanks of the message are kept. With an empty title, the top frame is a plain
    // line.
    const DialogBox box = MakeMessageBox("       The Quorvane v1.0", ButtonsOk, "");
    const Canvas screen = PaintScreen(hidden, MenuPath{}, &box);
    // The box covers rows 9 to 14 and columns 26 to 53, 28 cells wide. The message's 24 characters
    // sit between a blank and the frame on each side.
    const std::vector<std::string> rows = {
        "┌──────────────────────────┐", "│                          │", "│        The Quorvane v1.0 │",
        "│                          │", "│         [  OK  ]         │", "└──────────────────────────┘",
    };
    // On every row, columns 0 to 25 are blank. Rows inside the box must match it, and all other
    // rows are blank across their full width.
    for (int row = 0; row < Canvas::Rows; ++row) {
        const bool inBox = row >= 9 && row <= 14;
        EXPECT_EQ(Cells(screen, row, 0, 25), std::string(26, ' ')) << row;
        if (inBox) EXPECT_EQ(Cells(screen, row, 26, 53), rows[row - 9]);
        else EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << row;
    }
}

// A message too long for the screen keeps its beginning and its end (an area code typed
// at great length is still followed by " not located"); the lines between give way to "...".
TEST(DialogDrawing, AMessageTooLongForTheScreenKeepsItsBeginningAndItsEnd) {
    testing::ScriptedDialogs dialogs;
    const Form hidden(FrmMain(), {}, dialogs);
    // 2400 nines wrap into 40 full lines of 60, and " not located" makes a 41st line. Only 19 text
    // rows fit.
    const DialogBox box = MakeMessageBox(std::string(60 * 40, '9') + " not located", ButtonsOk, "");
    const Canvas screen = PaintScreen(hidden, MenuPath{}, &box);
    // the box fills the 24 rows from the top, 64 wide at column 8: frame, blank, 19 lines,
    // blank, the button, frame
    const auto line = [](const std::string& text) { return "│ " + text + std::string(60 - text.size(), ' ') + " │"; };
    // Rows 2 to 18 keep the first 17 lines.
    EXPECT_EQ(Cells(screen, 2, 8, 71), line(std::string(60, '9')));
    EXPECT_EQ(Cells(screen, 18, 8, 71), line(std::string(60, '9')));
    // Row 19 holds "..." in place of the 23 lines that do not fit, and row 20 holds the last line.
    EXPECT_EQ(Cells(screen, 19, 8, 71), line("..."));
    EXPECT_EQ(Cells(screen, 20, 8, 71), line("not located"));
    // In the 60-cell line, the 8-cell button has 26 blanks on each side.
    EXPECT_EQ(Cells(screen, 22, 8, 71), line(std::string(26, ' ') + "[  OK  ]"));
}

TEST(DialogDrawing, InputBoxFieldScrollsAndHoldsTheCursor) {
    testing::ScriptedDialogs dialogs;
    const Form hidden(FrmMain(), {}, dialogs);
    DialogBox box = MakeInputBox("Find what zip code?", "");
    // Types 43 characters one key at a time: the digits four times over, then XYZ.
    for (char c : std::string("0123456789012345678901234567890123456789XYZ")) DialogKey(box, Typed(std::string(1, c)));
    const Canvas screen = PaintScreen(hidden, MenuPath{}, &box);
    // box 44 wide at column 18, rows 8 to 15; prompt on row 10, the 40-cell field on row 12
    EXPECT_EQ(Cells(screen, 10, 18, 40), "│ Find what zip code?  ");
    // For the caret after character 43 to fall in the last of the 40 cells, the view starts at
    // character 4 (43 − 39 = 4). Characters 4 to 42 fill columns 20 to 58, and column 59 is blank.
    EXPECT_EQ(Cells(screen, 12, 20, 59), "456789012345678901234567890123456789XYZ ");
    EXPECT_EQ(screen.At(12, 20).style, Style::Field);
    ASSERT_TRUE(screen.cursor.has_value());
    EXPECT_EQ(screen.cursor->row, 12);
    EXPECT_EQ(screen.cursor->column, 59);
    // The box's buttons sit on row 14 between its frames at columns 18 and 61.
    EXPECT_EQ(Cells(screen, 14, 18, 61), "│           [  OK  ]  [ Cancel ]           │");
}

}  // namespace
}  // namespace qrvn::forms
