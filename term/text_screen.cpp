/*
 * Buffers terminal output in a TextScreen and writes it to standard output, and picks the kind of
 * screen for the process. Write, WriteLine and WriteTyped pass text through ShowableText or
 * ShowableTyped before Emit appends it to output_. Flush writes the buffer out once 64 KiB have
 * gathered, and again on destruction.
 */
#include "term/text_screen.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "src/screens.h"

namespace qrvn::term {

namespace {

// Output is written out at the latest when this much has gathered.
constexpr std::size_t OutputChunk = 1 << 16;

// TERM=dumb: a terminal that cannot place its cursor (an editor's shell buffer), on
// which the cursor's control sequences would show as litter.
bool TerminalIsDumb() {
    // An unset TERM counts as a terminal that can place its cursor.
    const char* const type = std::getenv("TERM");
    return type != nullptr && std::string_view(type) == "dumb";
}

}  // namespace

TextScreen::TextScreen(Charset charset, std::string_view lineEnd) : charset_(charset), lineEnd_(lineEnd) {}

TextScreen::~TextScreen() { Flush(); }

void TextScreen::Write(std::string_view stored) { Emit(ShowableText(stored, charset_)); }

void TextScreen::WriteLine(std::string_view stored) {
    Write(stored);
    Emit(lineEnd_);
}

void TextScreen::WriteTyped(std::string_view typed) { Emit(ShowableTyped(typed, charset_)); }

// atLineStart_ follows only the last byte emitted, so a line end ending in '\n' sets it, and empty
// output leaves it as it was.
void TextScreen::Emit(std::string_view bytes) {
    if (bytes.empty()) return;
    output_.append(bytes);
    atLineStart_ = bytes.back() == '\n';
    if (output_.size() >= OutputChunk) Flush();
}

// Loops over short writes and retries EINTR. The first failure is kept in writeError_, with a
// zero-byte write counted as EIO. The buffer is cleared even then, so unwritten bytes are dropped.
void TextScreen::Flush() {
    std::size_t written = 0;
    while (written < output_.size()) {
        const ssize_t n = write(STDOUT_FILENO, output_.data() + written, output_.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (writeError_ == 0) writeError_ = n < 0 ? errno : EIO;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    output_.clear();
}

// Reads one byte at a time so nothing after the newline is taken from fd; end of file or a read
// error ends the line with what was read, and a trailing CR is dropped.
std::string ReadLineFrom(int fd) {
    std::string line;
    char c;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Standard output must be a terminal; standard input must be one too, unless keys come from the
// controlling terminal.
std::unique_ptr<TextScreen> OpenTextScreen(Keyboard keyboard) {
    const bool terminal =
        isatty(STDOUT_FILENO) && (keyboard == Keyboard::ControllingTerminal || isatty(STDIN_FILENO));
    if (terminal) {
        return MakeTerminalScreen(LocaleCharset(), keyboard,
                                  TerminalIsDumb() ? Cursor::NewLineOnly : Cursor::Placed);
    }
    return MakePlainScreen(LocaleCharset());
}

}  // namespace qrvn::term
