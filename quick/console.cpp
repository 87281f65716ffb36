/*
 * Writes text to standard output and picks the console kind by whether standard output is a
 * terminal.
 */
#include "quick/console.h"

#include <unistd.h>

#include <cstdio>

#include "quick/plain_console.h"
#include "quick/terminal_console.h"

namespace qrvn::quick {

void Console::Write(std::string_view text) {
    // Empty text writes nothing, while WriteLine still ends the line.
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

void Console::WriteLine(std::string_view text) {
    Write(text);
    std::fputc('\n', stdout);
}

std::unique_ptr<Console> MakeConsole() {
    if (isatty(STDOUT_FILENO)) return std::make_unique<TerminalConsole>();
    return std::make_unique<PlainConsole>();
}

}  // namespace qrvn::quick
