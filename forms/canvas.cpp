/*
 * Keeps a fixed grid of cells that the forms draw into: a character, a style, an accent mark and
 * the box lines meeting in it. Put is the one writer of whole cells and ignores positions off the
 * grid. Text is written one cell per byte, and a caption's first '&' marks its following letter as
 * accented. Frames are drawn through AddLines, which merges lines already in a cell, so boxes that
 * touch get joined corners.
 */
#include "forms/canvas.h"

#include <cctype>

#include "term/utf8.h"
#include "term/text_edge.h"

namespace qrvn::forms {

namespace {

// One bit per direction a line leaves a cell in, combined by OR in Cell::lines.
constexpr std::uint8_t Up = 1, Down = 2, Left = 4, Right = 8;

char32_t LineCharacter(std::uint8_t lines) {
    switch (lines) {
        case Up | Down | Left | Right: return U'┼';
        case Up | Down | Right: return U'├';
        case Up | Down | Left: return U'┤';
        case Left | Right | Down: return U'┬';
        case Left | Right | Up: return U'┴';
        case Down | Right: return U'┌';
        case Down | Left: return U'┐';
        case Up | Right: return U'└';
        case Up | Left: return U'┘';
        case Left | Right:
        case Left:
        case Right: return U'─';
        // Up alone, Down alone, Up|Down and no lines at all fall here.
        default: return U'│';
    }
}

// The character a byte of text shows on screen.
char32_t Shown(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    // A byte of 0x80 or more is taken as the character with that code, as Latin-1 numbers it.
    return term::IsControlCharacter(code) ? ControlMark : static_cast<char32_t>(code);
}

bool OnScreen(int row, int column) {
    return row >= 0 && row < Canvas::Rows && column >= 0 && column < Canvas::Columns;
}

}  // namespace

// Unlike Put, an off-grid position throws std::out_of_range here.
const Cell& Canvas::At(int row, int column) const { return cells_.at(row).at(column); }

void Canvas::Fill(const Rect& area, Style style) {
    // Bottom and Right are taken as inclusive, hence the <= bounds.
    for (int row = area.row; row <= area.Bottom(); ++row)
        for (int column = area.column; column <= area.Right(); ++column) Put(row, column, U' ', style);
}

void Canvas::Put(int row, int column, char32_t character, Style style, bool accent) {
    if (!OnScreen(row, column)) return;
    // Resets lines to 0, so a frame drawn later over this cell starts from none.
    cells_[row][column] = Cell{character, style, accent, 0};
}

int Canvas::Write(int row, int column, const std::string& text, Style style, int width) {
    int written = 0;
    for (const char byte : text) {
        // A negative width means no limit. Each byte takes a cell, so a two-byte UTF-8 character
        // takes two.
        if (width >= 0 && written >= width) break;
        Put(row, column + written, Shown(byte), style);
        ++written;
    }
    return written;
}

void Canvas::Write(int row, int column, std::u32string_view characters, Style style) {
    for (const char32_t character : characters) Put(row, column++, character, style);
}

int Cells(const std::string& text) { return static_cast<int>(text.size()); }

int CaptionCells(const std::string& caption) {
    // Matches WriteCaption, which skips only the first '&': "Sa&ve" is 5 bytes and takes 4 cells.
    return Cells(caption) - (caption.find('&') == std::string::npos ? 0 : 1);
}

char AccessLetter(const std::string& caption) {
    const std::size_t mark = caption.find('&');
    // A trailing '&' has no letter after it, so the caption has no access letter and 0 is
    // returned.
    if (mark == std::string::npos || mark + 1 >= caption.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[mark + 1])));
}

int Canvas::WriteCaption(int row, int column, const std::string& caption, Style style) {
    int written = 0;
    bool accentNext = false;
    bool marked = false;
    for (const char byte : caption) {
        const char32_t character = Shown(byte);
        // A second '&' is shown as itself: "A&&B" accents the second '&' and writes "A&B".
        if (character == U'&' && !marked) {
            accentNext = marked = true;
            continue;
        }
        Put(row, column + written++, character, style, accentNext);
        accentNext = false;
    }
    return written;
}

void Canvas::AddLines(int row, int column, std::uint8_t lines, Style style) {
    if (!OnScreen(row, column)) return;
    Cell& cell = cells_[row][column];
    // Lines build up: a cell holding Left|Right that gains Up|Down shows ┼.
    cell.lines |= lines;
    cell.character = LineCharacter(cell.lines);
    cell.style = style;
    cell.accent = false;
}

void Canvas::Frame(const Rect& area, Style style) {
    const int top = area.row, bottom = area.Bottom(), left = area.column, right = area.Right();
    // The edge loops leave out the corner cells, which the four calls below draw with their own
    // two directions each.
    for (int column = left + 1; column < right; ++column) {
        AddLines(top, column, Left | Right, style);
        AddLines(bottom, column, Left | Right, style);
    }
    for (int row = top + 1; row < bottom; ++row) {
        AddLines(row, left, Up | Down, style);
        AddLines(row, right, Up | Down, style);
    }
    AddLines(top, left, Down | Right, style);
    AddLines(top, right, Down | Left, style);
    AddLines(bottom, left, Up | Right, style);
    AddLines(bottom, right, Up | Left, style);
}

std::string Canvas::RowText(int row) const {
    std::string text;
    // Each cell becomes its character's UTF-8 bytes, so the text's byte length varies with the
    // characters.
    for (const Cell& cell : cells_.at(row)) text += term::EncodeUtf8(cell.character);
    return text;
}

}  // namespace qrvn::forms
