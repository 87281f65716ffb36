#pragma once
// The two modal dialogs as terminal-free state: built from the program's arguments, fed
// keys and clicks until they give an answer, and drawn centred on a canvas.
//
// Message box: the message's lines (wrapped; when they outnumber the screen's rows, the
// first ones, "..." and the last), a blank row, the buttons side by side.
// Set 0 has "OK": Enter, Space or Esc answer 1. Set 4 has "&Yes" and "&No", the focus
// starting on Yes: Tab, Shift+Tab, Left and Right move it, Enter and Space answer the
// focused button, Y or N (with or without Alt) answer 6 or 7, Esc does nothing.
// Input box: the prompt's lines, a one-line field (empty at first, scrolling when the
// text outgrows it), "OK" and "Cancel". Typing, pasting and editing keys go to the
// field; Tab and Shift+Tab move the focus between field, OK and Cancel; Enter answers OK
// with the text (Cancel with the empty text when Cancel has the focus); Esc answers
// Cancel.
// Notice box: the notice's lines and "Cancel" alone, which Enter, Space and Esc answer.
// A title, when given, stands centred in the box's top frame line.

#include <optional>
#include <string>
#include <vector>

#include "forms/canvas.h"
#include "forms/keys.h"
#include "forms/line_edit.h"

namespace qrvn::forms {

struct DialogButton {
    std::string caption;  // '&' marks the access letter
    int code = 0;         // the answer this button gives
};

struct DialogBox {
    bool input = false;
    std::string title;
    std::vector<std::string> lines;
    std::vector<DialogButton> buttons;
    int focus = 0;    // message box: the focused button; input box: 0 field, then the buttons
    LineEdit field;   // input box only
};

struct DialogAnswer {
    int code = 0;      // the button pressed
    std::string text;  // input box: the typed text, empty on Cancel
};

inline constexpr int AnswerCancel = 2;

// Button sets other than ButtonsOk and ButtonsYesNo are refused (std::invalid_argument).
DialogBox MakeMessageBox(const std::string& message, int buttons, const std::string& title);
DialogBox MakeInputBox(const std::string& prompt, const std::string& title);
DialogBox MakeNoticeBox(const std::string& notice);

std::optional<DialogAnswer> DialogKey(DialogBox& box, const Key& key);
std::optional<DialogAnswer> DialogClick(DialogBox& box, int row, int column);

// Draws the box over what the canvas holds; the cursor goes into the input field when
// it has the focus.
void DrawDialog(Canvas& canvas, const DialogBox& box);

}  // namespace qrvn::forms
