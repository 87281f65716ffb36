#pragma once
// The text screen the quick-search command writes to (standard output). Rows and
// columns count from 1 at the top left of an 80-column screen.
//
// Two kinds: a terminal, where the screen is cleared, the cursor placed, the bell
// sounded and the listing shown a page at a time; and plain output (a pipe or a file),
// which carries only the lines themselves, with no control codes and no waits.

#include <memory>
#include <string_view>

namespace qrvn::quick {

class Console {
public:
    virtual ~Console() = default;

    // Writes text at the cursor, with or without a line end.
    void Write(std::string_view text);
    void WriteLine(std::string_view text = {});

    // Clears the screen and puts the cursor at row 1, column 1.
    virtual void ClearScreen() = 0;
    virtual void PlaceCursor(int row, int column) = 0;
    virtual void SoundBell() = 0;
    // True when the screen is shown a page at a time and a key press can be awaited.
    virtual bool ShowsPages() const = 0;
    // Waits for one key press and takes it; the key itself is ignored.
    virtual void WaitForKey() = 0;
};

// A terminal console when standard output is a terminal, else a plain one.
std::unique_ptr<Console> MakeConsole();

}  // namespace qrvn::quick
