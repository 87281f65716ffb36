/*
 * Builds modal message, input and notice boxes, answers their keys and clicks, and draws them on a
 * canvas. A DialogBox holds wrapped lines, buttons, an optional text field and a focus index. The
 * Make functions fill it. DialogKey and DialogClick move the focus or edit the field, and return
 * an answer once a button is chosen. DrawDialog paints it. Geometry is never stored: LayOut
 * recomputes it from the box on each click and each draw, so the two agree for the same box. In an
 * input box focus 0 is the field and the buttons follow from 1.
 */
#include "forms/dialog_box.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "forms/form.h"
#include "forms/text_field.h"
#include "forms/text_wrap.h"

namespace qrvn::forms {

namespace {

// Messages and prompts are wrapped at this many cells before they are fitted to the screen.
constexpr int WrapWidth = 60;
// An input box is at least this wide inside, however short its prompt.
constexpr int InputFieldWidth = 40;
// Blank cells between neighbouring buttons on the button row.
constexpr int ButtonGap = 2;

// Screen rectangles of one box, derived from its contents; field is set only for input boxes.
struct DialogLayout {
    Rect box;
    int firstLine = 0;
    int shownLines = 0;
    Rect field;
    std::vector<Rect> buttons;
};

// The rows of a box besides its lines: frame, blank, lines, blank, [field, blank],
// buttons, frame.
int FixedRows(bool input) { return 5 + (input ? 2 : 0); }

// At least eight cells, with as many blanks left and right of the caption.
int ButtonWidth(const DialogButton& button) {
    const int caption = CaptionCells(button.caption);
    // The width keeps the caption's parity, so both sides get the same blanks: "OK" (2 cells)
    // gives max(8, 6) = 8 with three blanks each side, a 5-cell caption gives max(9, 9) = 9, and
    // "Cancel" (6) gives max(8, 10) = 10.
    return std::max(8 + caption % 2, caption + 4);
}

DialogLayout LayOut(const DialogBox& box) {
    // Starting at minus one gap makes n buttons add only n - 1 gaps: OK and Cancel give -2 + (8 +
    // 2) + (10 + 2) = 18.
    int buttonsWidth = -ButtonGap;
    for (const DialogButton& button : box.buttons) buttonsWidth += ButtonWidth(button) + ButtonGap;
    // The inner width is the widest of the button row, the title with its two padding blanks, any
    // line and the field.
    int content = std::max(buttonsWidth, Cells(box.title) + 2);
    for (const std::string& line : box.lines) content = std::max(content, Cells(line));
    if (box.input) content = std::max(content, InputFieldWidth);
    const int fixedRows = FixedRows(box.input);
    DialogLayout layout;
    // Lines beyond the rows the screen leaves are cut here; Fitted already keeps the lines within
    // this count.
    layout.shownLines = std::min(static_cast<int>(box.lines.size()), Canvas::ShownRows - fixedRows);
    const int height = fixedRows + layout.shownLines;
    // Adds the two frame columns and one blank column on each side.
    const int width = content + 4;
    // The box is centred with integer division, so an odd leftover row or column ends up below or
    // to the right.
    layout.box = Rect{(Canvas::Rows - height) / 2, (Canvas::Columns - width) / 2, height, width};
    // The first line follows the top frame row and one blank row.
    layout.firstLine = layout.box.row + 2;
    // One blank row separates the lines from the field or the buttons.
    const int afterLines = layout.firstLine + layout.shownLines + 1;
    if (box.input) layout.field = Rect{afterLines, layout.box.column + 2, 1, content};
    const int buttonRow = box.input ? afterLines + 2 : afterLines;
    // Centres the button row in the box: a 24-cell box with 18 cells of buttons starts them 3
    // cells in.
    int column = layout.box.column + (width - buttonsWidth) / 2;
    for (const DialogButton& button : box.buttons) {
        layout.buttons.push_back(Rect{buttonRow, column, 1, ButtonWidth(button)});
        column += ButtonWidth(button) + ButtonGap;
    }
    return layout;
}

// The lines of a message as they fit the box: all of them, or, when they outnumber the
// rows the screen has for them, the first ones and the last with "..." between, so that
// the end of a long message (" not located" after a long typed text) stays in view.
std::vector<std::string> Fitted(std::vector<std::string> lines, bool input) {
    // Rows left for lines once the frame, blanks, buttons and any field are taken.
    const std::size_t rows = static_cast<std::size_t>(Canvas::ShownRows - FixedRows(input));
    if (lines.size() <= rows) return lines;
    std::vector<std::string> fitted(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(rows - 2));
    fitted.push_back("...");
    fitted.push_back(lines.back());
    return fitted;
}

// One focus position per button, plus one for the field in an input box.
int FocusCount(const DialogBox& box) { return static_cast<int>(box.buttons.size()) + (box.input ? 1 : 0); }

// The button with the focus, or -1 when the input field has it.
int FocusedButton(const DialogBox& box) { return box.input ? box.focus - 1 : box.focus; }

// Only OK in an input box carries the typed text; every other answer has empty text.
DialogAnswer Answer(const DialogBox& box, int button) {
    const int code = box.buttons.at(button).code;
    return DialogAnswer{code, box.input && code == AnswerOk ? box.field.text : ""};
}

// Answers with the first button whose code matches, or nothing when no button has that code.
std::optional<DialogAnswer> AnswerFor(const DialogBox& box, int code) {
    for (int i = 0; i < static_cast<int>(box.buttons.size()); ++i)
        if (box.buttons[i].code == code) return Answer(box, i);
    return std::nullopt;
}

// The letter is compared as given, so callers pass it upper-cased.
std::optional<DialogAnswer> ButtonWithLetter(const DialogBox& box, char letter) {
    for (int i = 0; i < static_cast<int>(box.buttons.size()); ++i)
        if (AccessLetter(box.buttons[i].caption) == letter) return Answer(box, i);
    return std::nullopt;
}

void MoveFocus(DialogBox& box, int step) {
    const int count = FocusCount(box);
    // The second modulo keeps a backward step in range: focus 0, step -1 and 3 positions give (-1
    // % 3 + 3) % 3 = 2.
    box.focus = ((box.focus + step) % count + count) % count;
}

// Keys that edit the input field while it has the focus; false for the others.
bool EditField(DialogBox& box, const Key& key) {
    // Keys fall through to button handling whenever the field lacks focus or the box has none.
    if (!box.input || box.focus != 0) return false;
    switch (key.kind) {
        case KeyKind::Character:
        // A paste inserts its whole text at the caret, like a typed character.
        case KeyKind::Paste: box.field = Insert(box.field, key.text); return true;
        case KeyKind::Backspace: box.field = DeleteBefore(box.field); return true;
        case KeyKind::Delete: box.field = DeleteAt(box.field); return true;
        case KeyKind::Left: box.field = MoveLeft(box.field); return true;
        case KeyKind::Right: box.field = MoveRight(box.field); return true;
        case KeyKind::Home: box.field = MoveHome(box.field); return true;
        case KeyKind::End: box.field = MoveEnd(box.field); return true;
        default: return false;
    }
}

}  // namespace

// Any button set other than the two known ones throws invalid_argument.
DialogBox MakeMessageBox(const std::string& message, int buttons, const std::string& title) {
    DialogBox box;
    box.title = title;
    box.lines = Fitted(WrapText(message, WrapWidth), false);
    if (buttons == ButtonsOk) box.buttons = {{"OK", AnswerOk}};
    else if (buttons == ButtonsYesNo) box.buttons = {{"&Yes", AnswerYes}, {"&No", AnswerNo}};
    else throw std::invalid_argument("unknown message box button set " + std::to_string(buttons));
    return box;
}

// OK answers with the field's text and Cancel answers without it.
DialogBox MakeInputBox(const std::string& prompt, const std::string& title) {
    DialogBox box;
    box.input = true;
    box.title = title;
    box.lines = Fitted(WrapText(prompt, WrapWidth), true);
    box.buttons = {{"OK", AnswerOk}, {"Cancel", AnswerCancel}};
    return box;
}

// A notice has no title and only Cancel, so Enter and Escape both answer Cancel.
DialogBox MakeNoticeBox(const std::string& notice) {
    DialogBox box;
    box.lines = Fitted(WrapText(notice, WrapWidth), false);
    box.buttons = {{"Cancel", AnswerCancel}};
    return box;
}

// The field gets the key first, so Left, Right and characters edit it while it has focus.
std::optional<DialogAnswer> DialogKey(DialogBox& box, const Key& key) {
    if (EditField(box, key)) return std::nullopt;
    // A Yes/No box has neither Cancel nor OK, so Escape leaves it open.
    const bool yesNo = !box.input && box.buttons.size() == 2;
    switch (key.kind) {
        // With the field focused FocusedButton is -1, and Enter answers the first button, OK.
        case KeyKind::Enter: return Answer(box, std::max(0, FocusedButton(box)));
        case KeyKind::Escape:
            if (const std::optional<DialogAnswer> cancel = AnswerFor(box, AnswerCancel)) return cancel;
            return yesNo ? std::nullopt : AnswerFor(box, AnswerOk);
        case KeyKind::Tab: MoveFocus(box, +1); return std::nullopt;
        case KeyKind::BackTab: MoveFocus(box, -1); return std::nullopt;
        case KeyKind::Left:
        case KeyKind::Right:
            // Arrow keys move between buttons only in boxes without a field; in an input box they
            // do nothing on a button.
            if (FocusedButton(box) >= 0 && !box.input) MoveFocus(box, key.kind == KeyKind::Right ? +1 : -1);
            return std::nullopt;
        case KeyKind::Alt: return ButtonWithLetter(box, key.letter);
        case KeyKind::Character:
            // A space presses the focused button. Here it is always a button, since a focused
            // field took the character in EditField.
            if (key.text == " ") return Answer(box, FocusedButton(box));
            // Any other single character presses the button whose access letter it is, upper-cased
            // first.
            if (key.text.size() == 1)
                return ButtonWithLetter(box, static_cast<char>(std::toupper(static_cast<unsigned char>(key.text[0]))));
            return std::nullopt;
        default: return std::nullopt;
    }
}

std::optional<DialogAnswer> DialogClick(DialogBox& box, int row, int column) {
    // Layout is recomputed here, exactly as DrawDialog computes it, so clicks hit what was drawn.
    const DialogLayout layout = LayOut(box);
    for (int i = 0; i < static_cast<int>(layout.buttons.size()); ++i)
        if (layout.buttons[i].Contains(row, column)) return Answer(box, i);
    if (box.input && layout.field.Contains(row, column)) {
        // The current caret is handed to CaretAtColumn only when the field already has focus.
        const std::optional<std::size_t> caret = box.focus == 0 ? std::optional(box.field.caret) : std::nullopt;
        box.field = MoveTo(box.field, CaretAtColumn(layout.field, box.field.text, caret, column));
        box.focus = 0;
    }
    return std::nullopt;
}

void DrawDialog(Canvas& canvas, const DialogBox& box) {
    const DialogLayout layout = LayOut(box);
    canvas.Fill(layout.box, Style::Window);
    canvas.Frame(layout.box, Style::Window);
    // A titled box shows its title, padded by one blank each side, centred on the top frame row.
    if (!box.title.empty()) {
        const std::string title = " " + box.title + " ";
        canvas.Write(layout.box.row, layout.box.column + (layout.box.width - Cells(title)) / 2, title, Style::Title);
    }
    for (int i = 0; i < layout.shownLines; ++i)
        canvas.Write(layout.firstLine + i, layout.box.column + 2, box.lines[i], Style::Window);
    // Clears any cursor left by earlier drawing before the field is drawn.
    canvas.cursor.reset();
    if (box.input)
        DrawTextField(canvas, layout.field, box.field.text,
                      box.focus == 0 ? std::optional(box.field.caret) : std::nullopt);
    for (int i = 0; i < static_cast<int>(layout.buttons.size()); ++i) {
        const Rect& area = layout.buttons[i];
        // While the field has focus FocusedButton is -1, so no button is highlighted.
        const Style style = i == FocusedButton(box) ? Style::ButtonFocused : Style::Button;
        canvas.Fill(area, style);
        // Each button shows brackets at its two end cells, with its caption centred between them.
        canvas.Put(area.row, area.column, U'[', style);
        canvas.Put(area.row, area.Right(), U']', style);
        canvas.WriteCaption(area.row, area.column + (area.width - CaptionCells(box.buttons[i].caption)) / 2,
                            box.buttons[i].caption, style);
    }
}

}  // namespace qrvn::forms
