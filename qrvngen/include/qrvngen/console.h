#pragma once
// The generator's console: the shared text screen (term/text_screen.h, keys and lines
// from standard input) with what the generator adds to it: answers typed after a prompt,
// trimmed, a key press looked for at most once per KeyPollInterval, and the progress
// count that changes with every import line.
//
// On a terminal (standard input and output both terminals) the screen is addressed by
// row and column (row 1, column 1 at the top left) and a key press can be taken during
// the run. Off a terminal nothing but the texts is written (a text placed at a position
// simply follows the previous output), answers are lines read from standard input, and
// no key press ever waits.
//
// Output is buffered; Flush writes it out. Input flushes before it shows its prompt.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "term/text_screen.h"

namespace qrvn {

// A number as the console writes it: a blank in place of a plus sign (a minus sign for
// a negative number), the decimal digits, one trailing blank. 42 gives " 42 ".
std::string FormatNumber(std::int64_t number);

class Console {
public:
    // The screen on standard output, its keyboard standard input.
    Console();
    // Flushes; the screen leaves the terminal's keyboard as it was at the start.
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool IsTerminal() const { return screen_->IsTerminal(); }

    void ClearScreen();
    void Locate(int row, int column);
    void Print(std::string_view text);
    void PrintLine(std::string_view text);

    // Shows prompt exactly as given and reads the typed line; blanks before and after it
    // are removed. The end of input gives what was typed before it (the empty text when
    // nothing). Afterwards the cursor is at the start of the next line.
    std::string Input(std::string_view prompt);

    // Takes a waiting key press; false when none waits (always false off a terminal).
    // The keyboard is looked at no more than once per KeyPollInterval, since each look
    // costs a system call: a key press is noticed at most that much later.
    bool TakeKeyPress();

    // Prints label followed by FormatNumber(count) at row, column, ending the line: a
    // counter that changes often. Only some of the counts are written: on a terminal at
    // most one per frame (ShowCountFrame), off a terminal every ShowCountStep-th; the
    // latest count is always written before any other output, before a prompt and by
    // Flush, so the count on the screen is right whenever anything else appears.
    void ShowCount(int row, int column, std::string_view label, std::int64_t count);

    // Writes out everything, the latest count included.
    void Flush();
    // The system's error number of the first write that failed (TextScreen::WriteError);
    // 0 while every write has gone out.
    int WriteError() const { return screen_->WriteError(); }

    static constexpr std::chrono::milliseconds ShowCountFrame{20};
    static constexpr std::int64_t ShowCountStep = 1000;
    static constexpr std::chrono::milliseconds KeyPollInterval{5};

private:
    struct Count {
        int row;
        int column;
        std::string label;
        std::int64_t value;
    };

    void WriteLatestCount();

    std::unique_ptr<term::TextScreen> screen_;
    Count latestCount_{};
    bool countWaiting_ = false;  // latestCount_ is not written yet
    std::chrono::steady_clock::time_point countShownAt_{};
    std::chrono::steady_clock::time_point keyboardLookedAt_{};
};

}  // namespace qrvn
