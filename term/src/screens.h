#pragma once
// The two kinds of text screen, for OpenTextScreen.

#include <memory>
#include <string>

#include "term/text_screen.h"

namespace qrvn::term {

std::unique_ptr<TextScreen> MakePlainScreen(Charset charset);

// What a terminal can do with its cursor.
enum class Cursor {
    Placed,       // clear the screen and place the cursor anywhere (ANSI)
    NewLineOnly,  // neither (TERM=dumb): both begin a new line instead
};
// keyboard as OpenTextScreen takes it; standard output is known to be a terminal.
std::unique_ptr<TextScreen> MakeTerminalScreen(Charset charset, Keyboard keyboard, Cursor cursor);

// Reads from fd, one byte at a time, up to a line feed or the end of input; gives the
// line without its LF or CR LF.
std::string ReadLineFrom(int fd);

}  // namespace qrvn::term
