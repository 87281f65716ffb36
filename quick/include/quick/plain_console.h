#pragma once
// Console output to a pipe or a file: the lines alone. There is no screen to clear, no
// cursor to place, no bell and no one to press a key, so those do nothing, and the
// listing comes as one long page.

#include "quick/console.h"

namespace qrvn::quick {

class PlainConsole : public Console {
public:
    void ClearScreen() override {}
    void PlaceCursor(int, int) override {}
    void SoundBell() override {}
    bool ShowsPages() const override { return false; }
    void WaitForKey() override {}
};

}  // namespace qrvn::quick
