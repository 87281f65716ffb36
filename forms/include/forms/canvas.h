#pragma once
// A terminal-free screen of 80x25 character cells, each with a character and a style.
// Everything the toolkit shows is drawn here first; the terminal layer only copies the
// cells out, and tests read them back. Drawing outside the screen is clipped.
//
// Texts are single-byte, as the database holds them (Latin-1): each byte is one
// character and takes one cell, the cell holding the character of the same code. A
// control character (codes 0-31, 127, 128-159) is never put on the screen as it is:
// its cell shows ControlMark. The frame lines and the window's few marks (■ ▼ ▲ ►) are
// written as characters (char32_t).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qrvn::forms {

// What a cell is part of; the terminal layer gives each its colours.
enum class Style : std::uint8_t {
    Desktop,        // the screen around the window
    Window,         // the window's and the dialogs' face, frames and labels
    Title,          // title bars
    MenuBar,        // the menu bar and the closed menus' titles
    Menu,           // an open menu's face and frame
    MenuSelected,   // the selected title or item of an open menu
    Field,          // the text of a text box
    Button,         // a button
    ButtonFocused,  // the button that has the focus
    Notice,         // the notice shown when the terminal is too small
};

struct Point {
    int row = 0;
    int column = 0;
};

struct Rect {
    int row = 0;
    int column = 0;
    int height = 0;
    int width = 0;
    int Bottom() const { return row + height - 1; }
    int Right() const { return column + width - 1; }
    bool Contains(int r, int c) const { return r >= row && r <= Bottom() && c >= column && c <= Right(); }
};

struct Cell {
    char32_t character = U' ';
    Style style = Style::Desktop;
    bool accent = false;      // an access letter, shown highlighted
    std::uint8_t lines = 0;   // frame line directions meeting here (internal to Frame)
};

// What the cell of a control character shows.
inline constexpr char32_t ControlMark = U'\uFFFD';

// The cells a text takes on screen: one a character.
int Cells(const std::string& text);
// The cells a caption takes on screen, its '&' not counted.
int CaptionCells(const std::string& caption);
// The access letter a caption's '&' marks, in capitals; 0 when it marks none.
char AccessLetter(const std::string& caption);

class Canvas {
public:
    static constexpr int Rows = 25;
    static constexpr int Columns = 80;
    // The rows every terminal the window runs on shows (80x24 and larger): the window,
    // its menus and every dialog stand within them; the last row is the desktop's.
    static constexpr int ShownRows = 24;

    const Cell& At(int row, int column) const;
    // Blanks the area in the style.
    void Fill(const Rect& area, Style style);
    void Put(int row, int column, char32_t character, Style style, bool accent = false);
    // Writes text from (row, column), at most width cells when width >= 0; returns the
    // cells written.
    int Write(int row, int column, const std::string& text, Style style, int width = -1);
    // Writes characters (frame lines, marks) from (row, column).
    void Write(int row, int column, std::u32string_view characters, Style style);
    // Writes a caption in which '&' marks the access letter: the ampersand is not shown
    // and the letter after it is accented. Returns the cells written.
    int WriteCaption(int row, int column, const std::string& caption, Style style);
    // Draws a single-line frame on the border cells of area. Where it meets lines
    // already drawn, the junction characters (├ ┤ ┬ ┴ ┼) join them.
    void Frame(const Rect& area, Style style);

    // One row as UTF-8 text, every cell included.
    std::string RowText(int row) const;

    // Where the terminal shows its cursor; none hides it.
    std::optional<Point> cursor;

private:
    void AddLines(int row, int column, std::uint8_t lines, Style style);
    std::array<std::array<Cell, Columns>, Rows> cells_{};
};

}  // namespace qrvn::forms
