/*
 * Buffers everything written for standard output and writes it out once 64 KiB have gathered, at
 * Flush, before Input waits and when the console is destroyed; screen and cursor control go out
 * only when IsTerminal() holds. A count from ShowCount is held aside and written ahead of any
 * later text.
 */
#include "gen/console.h"

#include <unistd.h>

#include <cerrno>

namespace qrvn {

namespace {

// Output is written out at the latest when this much has gathered.
constexpr std::size_t OutputChunk = 1 << 16;

// Strips spaces only, not tabs, from both ends; empty or all spaces gives empty, and "  YES "
// gives "YES".
std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// A non-negative number gets a leading space and every number a trailing one: 42 gives " 42 ", -7
// gives "-7 ".
std::string FormatNumber(std::int64_t number) {
    std::string text = number < 0 ? std::string() : std::string(" ");
    text += std::to_string(number);
    text += ' ';
    return text;
}

Console::Console() {
    // Without both on a terminal keyboard_ stays null; Input and TakeKeyPress reach it only when
    // IsTerminal() holds.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) keyboard_ = std::make_unique<TerminalKeyboard>();
}

Console::~Console() { Flush(); }

void Console::ClearScreen() {
    if (IsTerminal()) Write("\x1b[2J\x1b[H");
}

void Console::Locate(int row, int column) {
    if (IsTerminal()) Write("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void Console::Print(std::string_view text) { Write(text); }

void Console::PrintLine(std::string_view text) {
    Write(text);
    Write(IsTerminal() ? "\r\n" : "\n");
}

std::string Console::Input(std::string_view prompt) {
    Write(prompt);
    // Written out now so the prompt shows before the read waits.
    WriteOut();
    // TakeKeyPress leaves the terminal in keys at once; typed lines brings echo back for the
    // answer.
    if (IsTerminal()) keyboard_->TypedLines();
    const std::string typed = ReadTypedLine();
    // A terminal echoes the Enter; elsewhere the line end is written here.
    if (!IsTerminal()) Write("\n");
    return TrimBlanks(typed);
}

bool Console::TakeKeyPress() {
    if (!IsTerminal()) return false;
    const auto now = std::chrono::steady_clock::now();
    // The keyboard is looked at no more than once per KeyPollInterval; calls in between report no
    // key without reading.
    if (now - keyboardLookedAt_ < KeyPollInterval) return false;
    keyboardLookedAt_ = now;
    return keyboard_->TakeKeyPress();
}

void Console::ShowCount(int row, int column, std::string_view label, std::int64_t count) {
    latestCount_.row = row;
    latestCount_.column = column;
    latestCount_.label.assign(label);
    latestCount_.value = count;
    countWaiting_ = true;
    if (IsTerminal()) {
        // Drawn at most once per ShowCountFrame; a newer count waits for the next Write or Flush.
        if (std::chrono::steady_clock::now() - countShownAt_ < ShowCountFrame) return;
        WriteLatestCount();
        WriteOut();
    } else if (count % ShowCountStep == 0) {
        WriteLatestCount();
    }
}

void Console::Flush() {
    WriteLatestCount();
    WriteOut();
}

void Console::Write(std::string_view text) {
    // A waiting count goes out first, so it lands at its place before the text that follows.
    WriteLatestCount();
    output_.append(text);
    if (output_.size() >= OutputChunk) WriteOut();
}

void Console::WriteLatestCount() {
    if (!countWaiting_) return;
    countWaiting_ = false;  // first: Locate and PrintLine write through Write, which comes here
    Locate(latestCount_.row, latestCount_.column);
    PrintLine(latestCount_.label + FormatNumber(latestCount_.value));
    countShownAt_ = std::chrono::steady_clock::now();
}

void Console::WriteOut() {
    std::size_t written = 0;
    while (written < output_.size()) {
        const ssize_t n = write(STDOUT_FILENO, output_.data() + written, output_.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // output that cannot be written is dropped, as on a screen
        written += static_cast<std::size_t>(n);
    }
    // Cleared even after a failed write, so output that cannot be written never piles up.
    output_.clear();
}

std::string Console::ReadTypedLine() {
    std::string line;
    char c;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of input or a read failure ends the line with what was read so far.
        if (n <= 0 || c == '\n') break;
        line.push_back(c);
    }
    // Drops the CR of a CRLF line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace qrvn
