#pragma once
// Console output to a terminal, through ANSI (VT100) control sequences. Key presses
// are read from the controlling terminal one at a time, without Enter.

#include "quick/console.h"

namespace qrvn::quick {

class TerminalConsole : public Console {
public:
    void ClearScreen() override;
    void PlaceCursor(int row, int column) override;
    void SoundBell() override;
    bool ShowsPages() const override { return true; }
    // Switches the terminal to single-key input for the wait and back afterwards; a
    // signal that ends or stops the program meanwhile finds the terminal restored.
    void WaitForKey() override;
};

}  // namespace qrvn::quick
