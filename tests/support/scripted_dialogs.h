#pragma once
// A stand-in for the terminal's dialogs in tests: every message box and input box the
// program opens is recorded, and answered from a script given beforehand, in order.
// A box that finds no answer of its kind next in the script fails the test with an
// exception naming the box, so an unexpected question never passes unnoticed.

#include <deque>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "forms/form.h"

namespace qrvn::testing {

struct AskedBox {
    bool input = false;   // true: InputBox; false: MessageBox
    std::string message;  // the message, or the input box's prompt
    int buttons = 0;      // the button set of a message box
    std::string title;
};

class ScriptedDialogs : public forms::Dialogs {
public:
    // The answers, in the order the boxes will be opened: a button code for a message
    // box, a text for an input box.
    void Answer(int buttonCode) { script_.emplace_back(buttonCode); }
    void Answer(const std::string& typed) { script_.emplace_back(typed); }
    void Answer(const char* typed) { script_.emplace_back(std::string(typed)); }

    // Every box opened so far, oldest first.
    const std::vector<AskedBox>& Asked() const { return asked_; }
    // Answers scripted but not asked for yet.
    std::size_t Unanswered() const { return script_.size(); }
    // How often the terminal was lent to another program.
    int TerminalLent() const { return lent_; }
    // How often the window asked to be redrawn while a command ran.
    int WindowChanges() const { return windowChanges_; }
    // How often the bell sounded.
    int Bells() const { return bells_; }

    int MessageBox(const std::string& message, int buttons, const std::string& title) override {
        asked_.push_back(AskedBox{false, message, buttons, title});
        return std::get<int>(Next(message));
    }

    std::string InputBox(const std::string& prompt, const std::string& title) override {
        asked_.push_back(AskedBox{true, prompt, 0, title});
        return std::get<std::string>(Next(prompt));
    }

    void LendTerminal(const std::function<void()>& run) override {
        ++lent_;
        run();
    }

    void WindowChanged() override { ++windowChanges_; }

    void SoundBell() override { ++bells_; }

private:
    using Reply = std::variant<int, std::string>;

    Reply Next(const std::string& asking) {
        const bool input = asked_.back().input;
        if (script_.empty() || std::holds_alternative<std::string>(script_.front()) != input)
            throw std::logic_error("no scripted answer for the box \"" + asking + "\"");
        Reply reply = script_.front();
        script_.pop_front();
        return reply;
    }

    std::deque<Reply> script_;
    std::vector<AskedBox> asked_;
    int lent_ = 0;
    int windowChanges_ = 0;
    int bells_ = 0;
};

}  // namespace qrvn::testing
