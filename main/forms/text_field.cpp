/*
 * Draws a one-line text field scrolled sideways so that the caret stays within its width, and maps
 * a clicked column back to a byte offset using the same scroll.
 */
#include "forms/text_field.h"

#include <algorithm>

#include "forms/line_edit.h"

namespace qrvn::forms {

namespace {

// Without a caret the field is not scrolled and shows its text from the start.
int CaretCell(const std::string& text, std::optional<std::size_t> caret) {
    return caret ? static_cast<int>(CharacterCount(text, *caret)) : 0;
}

// Width 10 with the caret at character 14 gives 5: characters 5 to 14 are shown and the caret sits
// in the last cell.
int FirstShown(const Rect& area, const std::string& text, std::optional<std::size_t> caret) {
    return std::max(0, CaretCell(text, caret) - area.width + 1);
}

}  // namespace

void DrawTextField(Canvas& canvas, const Rect& area, const std::string& text, std::optional<std::size_t> caret) {
    const int first = FirstShown(area, text, caret);
    canvas.Fill(area, Style::Field);
    canvas.Write(area.row, area.column, text.substr(OffsetOfCharacter(text, first)), Style::Field, area.width);
    if (caret) canvas.cursor = Point{area.row, area.column + CaretCell(text, caret) - first};
}

// A column left of the field counts as its first cell; a column past the text is clamped to its
// end by OffsetOfCharacter.
std::size_t CaretAtColumn(const Rect& area, const std::string& text, std::optional<std::size_t> caret, int column) {
    const int cell = FirstShown(area, text, caret) + std::max(0, column - area.column);
    return OffsetOfCharacter(text, cell);
}

}  // namespace qrvn::forms
