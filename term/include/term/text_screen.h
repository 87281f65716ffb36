#pragma once
// The text screen of the two console programs: an 80-column screen addressed by row and
// column (row 1, column 1 at the top left), with a keyboard, and the text edge between
// them and the database's characters.
//
// Two kinds behind one interface:
//   - a terminal: clearing, placing the cursor and the bell are ANSI (VT100) control
//     sequences, a line ends with CR LF, and keys are read one at a time through a
//     KeyboardMode (keyboard_mode.h), whose signal policy puts the keyboard's mode back
//     on every way out (SignalResponse::AtOnce). A terminal whose TERM is "dumb" (an
//     editor's shell buffer, which cannot place its cursor) is one as well, keys, bell
//     and all, without the codes that clear the screen and place the cursor: there
//     each of the two only begins a new line, where the output stands within one;
//   - plain output (a pipe, a file): the texts alone, each line ended by LF; no control
//     code at all, no bell, and no wait for a key.
//
// Every text goes out through the text edge (text_edge.h), in the character set of the
// user's locale (LocaleCharset): Write takes text as the database holds it (Latin-1),
// WriteTyped text already in the locale's character set (a file name). Either way a
// control character comes out as a visible escape, so no text can act on the terminal;
// the screen's own control sequences are the only ones written.
//
//     std::unique_ptr<term::TextScreen> screen = term::OpenTextScreen(term::Keyboard::StandardInput);
//     screen->ClearScreen();
//     screen->WriteLine("Quorvane");
//     screen->PlaceCursor(23, 1);
//
// Output is gathered and written to standard output by Flush, before every read of the
// keyboard, whenever much has gathered, and when the screen is destroyed.
//
// Failures:
//   - Output that cannot be written is dropped, as it would be on a screen, and the
//     first failure is kept (WriteError) for the program to report; writing to a pipe
//     whose reader has gone raises SIGPIPE, which ends the program as usual.
//   - A terminal screen without a keyboard (ControllingTerminal, and /dev/tty cannot be
//     opened or is no terminal): TakeKeyPress gives false, WaitForKeyPress returns at
//     once, ReadLine gives the empty text.
//   - The end of input during ReadLine gives what was typed before it.
//   - A keyboard that has hung up (KeyboardMode::CheckHangUp), found by a read that
//     gets no key or by ReadLine, ends the program as SIGHUP would (where SIGHUP was
//     ignored the read gives no key, as at the end of input).
//
// Choices made where the interface leaves them open:
//   - Which kind OpenTextScreen gives is the one thing the programs choose (Keyboard).
//   - A line is read one byte at a time, so that nothing after it is taken from a
//     standard input that the program shares (a script feeding several programs).
//   - A key press that sends several bytes (an arrow, a function key) counts as one.

#include <memory>
#include <string>
#include <string_view>

#include "term/text_edge.h"

namespace qrvn::term {

enum class Keyboard {
    // A terminal when standard input and standard output are both terminals; keys and
    // lines come from standard input.
    StandardInput,
    // A terminal when standard output is one; keys and lines come from the controlling
    // terminal (/dev/tty), so standard input may be redirected.
    ControllingTerminal,
};

class TextScreen {
public:
    virtual ~TextScreen();
    TextScreen(const TextScreen&) = delete;
    TextScreen& operator=(const TextScreen&) = delete;

    virtual bool IsTerminal() const = 0;

    // Writes stored (database text) at the cursor, with or without a line end.
    void Write(std::string_view stored);
    void WriteLine(std::string_view stored = {});
    // Writes typed (text in the locale's character set) at the cursor.
    void WriteTyped(std::string_view typed);

    // Clears the screen and puts the cursor at row 1, column 1.
    virtual void ClearScreen() = 0;
    virtual void PlaceCursor(int row, int column) = 0;
    virtual void SoundBell() = 0;

    // Reads a typed line (on a terminal: edited and echoed by the terminal) and gives it
    // without its line end. Afterwards the output goes on at the start of the next line.
    virtual std::string ReadLine() = 0;
    // Polling read: takes every byte of the key presses waiting; false when none waits.
    virtual bool TakeKeyPress() = 0;
    // Waiting read: waits for one key press and takes it.
    virtual void WaitForKeyPress() = 0;

    void Flush();
    // The system's error number of the first write to standard output that failed (a
    // full disk: ENOSPC; a pipe whose reader has gone, SIGPIPE ignored: EPIPE); 0 while
    // every write has gone out.
    int WriteError() const { return writeError_; }

protected:
    TextScreen(Charset charset, std::string_view lineEnd);
    // Bytes that go out as they are: the screen's own control sequences.
    void Emit(std::string_view bytes);
    // Whether nothing has been written since the last line end.
    bool AtLineStart() const { return atLineStart_; }

private:
    Charset charset_;
    std::string lineEnd_;
    std::string output_;
    int writeError_ = 0;
    bool atLineStart_ = true;
};

// The screen on standard output for a program whose keyboard is keyboard.
std::unique_ptr<TextScreen> OpenTextScreen(Keyboard keyboard);

}  // namespace qrvn::term
