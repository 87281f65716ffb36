#pragma once
// The curses terminal itself: starting and restoring it, showing a canvas, reading keys
// and clicks, and lending it to another program. One per process.
//
// The keyboard's mode and the signals follow the terminal layer's one policy
// (term::KeyboardMode, SignalResponse::AtNextWait): the mode found at the start is put
// back on every way out; a signal that ends the program is noted and the next read of
// a key throws WindowEnded, for the caller to end cleanly, and so does a read that finds
// the terminal hung up (as SIGHUP: KeyboardMode::CheckHangUp); Ctrl+Z (the key, or SIGTSTP)
// gives the terminal back and stops the program, and the screen is painted again when
// it continues. Characters are put together from the bytes by LocaleCharacters and keys
// decoded by KeyDecoder (keys.h); bracketed paste is switched on while the window is shown.
//
// Characters: the canvas holds Latin-1 characters and the frame marks; the curses
// library shows them in the locale's character set (setlocale), and reads typed
// characters in it. A character the locale cannot show appears as an ASCII stand-in.
//
// Sizes: the window needs 80 columns and Canvas::ShownRows (24) rows; a 25th row, when
// there is one, shows the desktop. On a smaller terminal a notice says so and how to
// leave, and only the keys it names work: Alt+F4 or Ctrl+Q end the program at once, F10
// asks whether to end it (Enter or Q: yes, Esc: no). Once the terminal is large enough
// the window is shown again as it was.
//
// Failures (Start returns false with nothing started, message saying why):
//   - standard input or output is no terminal: "This program shows a window and needs a
//     terminal: run it with its input and output on a terminal."
//   - the terminal type is unknown (TERM unset or without a description): "The terminal
//     type is unknown: set TERM to the name of the terminal."
//   - the terminal cannot place its cursor (TERM=dumb and the like): "The terminal
//     (TERM=<name>) cannot place its cursor, which the window needs: run the program in
//     a terminal that can, or set TERM to the terminal's name." Nothing is drawn.
//
// Choices made where the terminal leaves them open:
//   - Bracketed paste is asked for on every terminal (ESC [?2004h, a private mode that a
//     terminal without it ignores), since terminal descriptions seldom say.
//   - An Esc waits 25 ms for the curses library to match a key's sequence, then 30 ms
//     more for a sequence this layer decodes; a lone Esc is the Esc key after that.
//   - A paste ends when nothing has come for those 30 ms after its end mark: what
//     comes sooner is pasted text (keys.h says why).
//   - Ctrl+Z while the program cannot stop (SIGTSTP ignored at the start, or no job
//     control) only paints the screen again.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "forms/canvas.h"
#include "forms/keys.h"
#include "forms/locale_characters.h"
#include "term/keyboard_mode.h"

namespace qrvn::forms {

// Thrown out of the reads of keys when the program is to end now: status is 128 + the
// number of the signal that ends it, or 0 when the user left from the size notice.
struct WindowEnded {
    int status = 0;
};

class CursesTerminal {
public:
    CursesTerminal();
    ~CursesTerminal();
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    // See the failures above.
    bool Start(std::string& message);
    // Restores the terminal; harmless when not started.
    void Stop();
    bool Started() const { return started_; }
    // The terminal is lent to another program (Lend): nothing is to be drawn or read.
    bool Lent() const { return lent_; }

    // Shows canvas in the top-left corner, or the size notice when the terminal is
    // smaller than the window needs.
    void Show(const Canvas& canvas);
    // Waits for the next key. Resizes and continuing after a stop call repaint and are not
    // returned; a click comes back as KeyKind::Mouse with its place in LastClick().
    Key NextKey(const std::function<void()>& repaint);
    // The same, waiting no longer than timeout: nothing when no key came.
    std::optional<Key> PollKey(const std::function<void()>& repaint, std::chrono::milliseconds timeout);
    Point LastClick() const { return click_; }
    void SoundBell();

    // Leaves curses mode while run() runs, then returns to it; the caller repaints.
    void Lend(const std::function<void()>& run);
    // While lent: throws WindowEnded when a signal that ends the program has come.
    void CheckEndingSignal() const;

private:
    void Read(std::chrono::milliseconds timeout);
    void Decode(const RawKey& raw);
    void CheckSignals(const std::function<void()>& repaint);
    void Suspend(const std::function<void()>& repaint);
    void LeaveScreen();
    bool TooSmall() const;
    void ShowSizeNotice();
    void NoticeKey(const Key& key, const std::function<void()>& repaint);

    bool started_ = false;
    bool lent_ = false;
    bool pasteOn_ = false;     // bracketed paste is switched on
    bool quitAsked_ = false;   // the size notice asks whether to end the program
    std::unique_ptr<term::KeyboardMode> mode_;
    std::deque<Key> pending_;
    LocaleCharacters characters_;
    KeyDecoder decoder_;
    Point click_;
};

}  // namespace qrvn::forms
