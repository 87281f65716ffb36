#pragma once
// The curses terminal itself: starting and restoring it, showing a canvas, reading keys
// and clicks, and lending it to another program. One per process.

#include <deque>
#include <functional>
#include <string>

#include "forms/canvas.h"
#include "forms/keys.h"

namespace qrvn::forms {

// Thrown out of NextKey when SIGTERM or SIGHUP arrived.
struct TerminalSignalled {
    int signal = 0;
};

class CursesTerminal {
public:
    // False (with nothing started) when standard input or output is no terminal or the
    // terminal type is unknown; message then says why.
    bool Start(std::string& message);
    // Restores the terminal; harmless when not started.
    void Stop();
    bool Started() const { return started_; }

    // Shows canvas in the top-left corner, or the size notice when the terminal is
    // smaller than the canvas.
    void Show(const Canvas& canvas);
    // Waits for the next key. Resizes call repaint and are not returned; a click comes
    // back as KeyKind::Mouse with its place in LastClick().
    Key NextKey(const std::function<void()>& repaint);
    Point LastClick() const { return click_; }

    // Leaves curses mode while run() runs, then returns to it; the caller repaints.
    void Lend(const std::function<void()>& run);

private:
    // Reads what the terminal delivers into pending_.
    void Read();
    bool started_ = false;
    std::deque<Key> pending_;
    KeyDecoder decoder_;
    Point click_;
};

}  // namespace qrvn::forms
