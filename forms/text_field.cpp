/*
 * Draws a one-line text field that scrolls sideways to keep the caret in view, and maps a clicked
 * column back to a caret index using the same scroll offset.
 */
#include "forms/text_field.h"

#include <algorithm>


namespace qrvn::forms {

namespace {

// With no caret the field counts as scrolled to its start.
int CaretCell(std::optional<std::size_t> caret) { return caret ? static_cast<int>(*caret) : 0; }

int FirstShown(const Rect& area, const std::string& text, std::optional<std::size_t> caret) {
    // Example: width 10, caret 15, text of 20 cells gives max(0, 15 - 10 + 1) = 6, so the caret
    // sits in the last column (15 - 6 = 9). A caret past the text is held to its cell count.
    return std::max(0, std::min(CaretCell(caret), Cells(text)) - area.width + 1);
}

}  // namespace

void DrawTextField(Canvas& canvas, const Rect& area, const std::string& text, std::optional<std::size_t> caret) {
    const int first = FirstShown(area, text, caret);
    canvas.Fill(area, Style::Field);
    canvas.Write(area.row, area.column, text.substr(first), Style::Field, area.width);
    if (caret) canvas.cursor = Point{area.row, area.column + CaretCell(caret) - first};
}

std::size_t CaretAtColumn(const Rect& area, const std::string& text, std::optional<std::size_t> caret, int column) {
    const int cell = FirstShown(area, text, caret) + std::max(0, column - area.column);
    // A click past the end of the text puts the caret at the end.
    return std::min(static_cast<std::size_t>(cell), text.size());
}

}  // namespace qrvn::forms
