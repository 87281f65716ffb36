/*
 * Wraps a text screen for the generator and draws a progress count lazily. ShowCount only records
 * the latest place, label and value. On a terminal it draws at most once per ShowCountFrame;
 * otherwise it draws each time the count is a multiple of ShowCountStep. Every other output call
 * first draws a waiting count, so the count is never drawn over later text, and the destructor
 * flushes the last one.
 */
#include "qrvngen/console.h"

namespace qrvn {

namespace {

std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // Trims blanks from both ends only; an all-blank text gives an empty string.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string FormatNumber(std::int64_t number) {
    // A non-negative number gets a blank where a minus would go, and every number gets a trailing
    // blank: 42 gives " 42 ", -7 gives "-7 ".
    std::string text = number < 0 ? std::string() : std::string(" ");
    text += std::to_string(number);
    text += ' ';
    return text;
}

Console::Console() : screen_(term::OpenTextScreen(term::Keyboard::StandardInput)) {}

Console::~Console() { Flush(); }

void Console::ClearScreen() {
    WriteLatestCount();
    screen_->ClearScreen();
}

void Console::Locate(int row, int column) {
    WriteLatestCount();
    screen_->PlaceCursor(row, column);
}

void Console::Print(std::string_view text) {
    WriteLatestCount();
    screen_->Write(text);
}

void Console::PrintLine(std::string_view text) {
    WriteLatestCount();
    screen_->WriteLine(text);
}

std::string Console::Input(std::string_view prompt) {
    Print(prompt);
    return TrimBlanks(screen_->ReadLine());
}

bool Console::TakeKeyPress() {
    if (!IsTerminal()) return false;
    const auto now = std::chrono::steady_clock::now();
    // The keyboard is looked at no more than once per KeyPollInterval; calls in between report no
    // key.
    if (now - keyboardLookedAt_ < KeyPollInterval) return false;
    keyboardLookedAt_ = now;
    return screen_->TakeKeyPress();
}

void Console::ShowCount(int row, int column, std::string_view label, std::int64_t count) {
    latestCount_.row = row;
    latestCount_.column = column;
    latestCount_.label.assign(label);
    latestCount_.value = count;
    countWaiting_ = true;
    if (IsTerminal()) {
        if (std::chrono::steady_clock::now() - countShownAt_ < ShowCountFrame) return;
        WriteLatestCount();
        screen_->Flush();
    } else if (count % ShowCountStep == 0) {
        WriteLatestCount();
    }
}

void Console::Flush() {
    WriteLatestCount();
    screen_->Flush();
}

void Console::WriteLatestCount() {
    if (!countWaiting_) return;
    countWaiting_ = false;
    screen_->PlaceCursor(latestCount_.row, latestCount_.column);
    screen_->WriteLine(latestCount_.label + FormatNumber(latestCount_.value));
    countShownAt_ = std::chrono::steady_clock::now();
}

}  // namespace qrvn
