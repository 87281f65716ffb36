/*
 * Holds a window's run-time state and turns calls from input handling into text changes, focus
 * moves and bound commands. Form shares one State through a shared_ptr. State keeps the text of
 * each control by name, the focused name and a caret, and runs every Binding whose source and
 * event match. Text changes go through Replace, which tells Dialogs to redraw while the window is
 * visible and raises TextChanged. Menu items, Ctrl and Alt letters resolve to items or buttons and
 * raise Chosen or Pressed. Message boxes, input boxes and waits are passed on to the Dialogs given
 * at construction.
 */
#include "forms/form.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <thread>

#include "forms/canvas.h"
#include "forms/line_edit.h"
#include "term/text_edge.h"

namespace qrvn::forms {

struct Form::State {
    WindowSpec spec;
    std::vector<Binding> bindings;
    // Points at the Dialogs passed to the constructor.
    Dialogs* dialogs = nullptr;
    std::map<std::string, std::string> texts;  // every control's text or caption, by name
    // Empty while no control has the focus.
    std::string focused;
    // Byte position in the focused text box's text; set to 0 when the focus is on a button.
    std::size_t caret = 0;
    bool visible = false;
    // Once set, Raise runs no further commands.
    bool ended = false;

    // Finds the control by a linear search; an unknown name throws invalid_argument.
    const ControlSpec& Control(const std::string& name) const {
        for (const ControlSpec& control : spec.controls)
            if (control.name == name) return control;
        throw std::invalid_argument("the window has no control named " + name);
    }

    const ControlSpec& TextBox(const std::string& name) const {
        const ControlSpec& control = Control(name);
        if (control.kind != ControlKind::TextBox) throw std::invalid_argument(name + " is not a text box");
        return control;
    }

    bool FocusIsTextBox() const {
        return !focused.empty() && Control(focused).kind == ControlKind::TextBox;
    }

    // Every binding that matches runs, in order. ended is checked before each one, so EndProgram
    // inside a command stops the rest.
    void Raise(const std::string& source, Event event) {
        for (const Binding& binding : bindings) {
            if (ended) return;
            if (binding.source == source && binding.event == event) binding.command();
        }
    }

    // Replaces a text box's text; raises text changed when it differs. The caret of the
    // focused box is kept inside whatever text the handlers leave behind.
    void Replace(const std::string& name, const std::string& text) {
        std::string& current = texts[name];
        if (current == text) return;
        current = text;
        // Redraws are requested only while the window is shown.
        if (visible) dialogs->WindowChanged();
        Raise(name, Event::TextChanged);
        // Handlers may have replaced the text again, so the caret is clamped to what is stored
        // now.
        if (name == focused) caret = MoveTo(LineEdit{texts[name], caret}, caret).caret;
    }

    // Applies an edit to the focused text box: the new caret first, then the text.
    void Edit(const std::function<LineEdit(LineEdit)>& edit) {
        if (!FocusIsTextBox()) return;
        const LineEdit changed = edit(LineEdit{texts[focused], caret});
        // The caret is set before Replace, so Replace clamps the new caret, not the old one.
        caret = changed.caret;
        Replace(focused, changed.text);
    }

    // Labels never take the focus. The stable sort keeps spec order among controls with equal
    // tabIndex.
    std::vector<const ControlSpec*> TabOrder() const {
        std::vector<const ControlSpec*> order;
        for (const ControlSpec& control : spec.controls)
            if (control.kind != ControlKind::Label) order.push_back(&control);
        std::stable_sort(order.begin(), order.end(),
                         [](const ControlSpec* a, const ControlSpec* b) { return a->tabIndex < b->tabIndex; });
        return order;
    }

    // Moves the focus step (+1 or -1) places around the tab order, over tab stops only.
    void Tab(int step) {
        const std::vector<const ControlSpec*> order = TabOrder();
        if (order.empty()) return;
        const int count = static_cast<int>(order.size());
        int at = 0;
        while (at < count && order[at]->name != focused) ++at;
        // When the focus is in no tab order position, the first step lands on the first control
        // (+1) or the last (-1).
        if (at == count) at = step > 0 ? count - 1 : 0;
        // Each control is tried once; if none is a tab stop, the focus stays where it was.
        for (int tried = 0; tried < count; ++tried) {
            at = (at + step + count) % count;
            if (order[at]->tabStop) {
                FocusOn(*order[at]);
                return;
            }
        }
    }

    void FocusOn(const ControlSpec& control) {
        if (control.kind == ControlKind::Label) return;
        focused = control.name;
        // Focusing a text box puts the caret after its text.
        caret = control.kind == ControlKind::TextBox ? texts[control.name].size() : 0;
    }
};

namespace {

// Depth first: an item's subitems are searched before its later siblings.
const MenuItemSpec* FindMenuItem(const std::vector<MenuItemSpec>& items, const std::string& name) {
    for (const MenuItemSpec& item : items) {
        if (item.name == name) return &item;
        if (const MenuItemSpec* found = FindMenuItem(item.items, name)) return found;
    }
    return nullptr;
}

const MenuItemSpec* FindShortcut(const std::vector<MenuItemSpec>& items, char letter) {
    for (const MenuItemSpec& item : items) {
        // A shortcut of 0 means the item has none.
        if (item.shortcut != 0 && item.shortcut == letter) return &item;
        if (const MenuItemSpec* found = FindShortcut(item.items, letter)) return found;
    }
    return nullptr;
}

char Upper(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

// The length of text without its blanks at the end.
std::size_t TrimmedLength(const std::string& text) {
    // "ab  " gives 2; an all-blank or empty text gives 0.
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? 0 : last + 1;
}

// How often a wait without a terminal asks whether it is done.
constexpr std::chrono::milliseconds AwaitLook{10};


}  // namespace

// Texts are seeded from the spec, and the focus goes to the first tab stop in tab order, or to
// nothing.
Form::Form(WindowSpec spec, std::vector<Binding> bindings, Dialogs& dialogs) : state_(std::make_shared<State>()) {
    state_->spec = std::move(spec);
    state_->bindings = std::move(bindings);
    state_->dialogs = &dialogs;
    for (const ControlSpec& control : state_->spec.controls) state_->texts[control.name] = control.text;
    for (const ControlSpec* control : state_->TabOrder()) {
        if (control->tabStop) {
            state_->FocusOn(*control);
            break;
        }
    }
}

void Form::SetText(const std::string& control, const std::string& text) {
    // Throws unless the control is a text box.
    state_->TextBox(control);
    state_->Replace(control, text);
}

std::string Form::GetText(const std::string& control) const {
    // Throws for an unknown name before the map lookup.
    state_->Control(control);
    return state_->texts.at(control);
}

int Form::MessageBox(const std::string& message, int buttons, const std::string& title) {
    return state_->dialogs->MessageBox(message, buttons, title);
}

std::string Form::InputBox(const std::string& prompt, const std::string& title) {
    return state_->dialogs->InputBox(prompt, title);
}

void Form::LendTerminal(const std::function<void()>& run) { state_->dialogs->LendTerminal(run); }

AwaitEnd Form::Await(const std::function<bool()>& done, const std::string& notice, std::chrono::milliseconds limit) {
    return state_->dialogs->Await(done, notice, limit);
}

AwaitEnd Dialogs::Await(const std::function<bool()>& done, const std::string&, std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    // Polls done every AwaitLook and ignores the notice. done is checked before the time, so a
    // wait that finishes at the limit still ends as Done.
    while (!done()) {
        if (WaitedSince(start) >= limit) return AwaitEnd::TimedOut;
        std::this_thread::sleep_for(AwaitLook);
    }
    return AwaitEnd::Done;
}

void Form::ShowWindow() {
    // Only the first call asks Dialogs to redraw.
    if (state_->visible) return;
    state_->visible = true;
    state_->dialogs->WindowChanged();
}

bool Form::Visible() const { return state_->visible; }

void Form::EndProgram() { state_->ended = true; }

bool Form::Ended() const { return state_->ended; }

// Load bindings use the window's name as their source.
void Form::Load() { state_->Raise(state_->spec.name, Event::Load); }

void Form::Press(const std::string& button) {
    if (state_->Control(button).kind != ControlKind::Button) throw std::invalid_argument(button + " is not a button");
    state_->Raise(button, Event::Pressed);
}

void Form::Choose(const std::string& menuItem) {
    const MenuItemSpec* item = FindMenuItem(state_->spec.menuBar, menuItem);
    if (item == nullptr) throw std::invalid_argument("the window has no menu item named " + menuItem);
    // Items that open a submenu raise nothing.
    if (item->items.empty()) state_->Raise(menuItem, Event::Chosen);
}

bool Form::CtrlKey(char letter) {
    // Shortcuts are compared upper-cased, so Ctrl+s and Ctrl+S choose the same item.
    const MenuItemSpec* item = FindShortcut(state_->spec.menuBar, Upper(letter));
    if (item == nullptr) return false;
    Choose(item->name);
    return true;
}

bool Form::AltKey(char letter) {
    for (const ControlSpec& control : state_->spec.controls) {
        // Presses the first button in spec order whose access letter matches.
        if (control.kind == ControlKind::Button && AccessLetter(control.text) == Upper(letter)) {
            Press(control.name);
            return true;
        }
    }
    return false;
}

// Unknown names throw; a label is ignored by FocusOn.
void Form::Focus(const std::string& control) { state_->FocusOn(state_->Control(control)); }

const std::string& Form::Focused() const { return state_->focused; }

void Form::TabNext() { state_->Tab(+1); }

void Form::TabPrevious() { state_->Tab(-1); }

void Form::Type(const std::string& text) {
    if (!state_->FocusIsTextBox()) return;
    // A maxLength of 0 means no limit.
    const std::size_t limit = state_->Control(state_->focused).maxLength;
    LineEdit line{state_->texts[state_->focused], state_->caret};
    bool refused = false;
    for (const char c : text) {
        // A control character is skipped with a bell, but the characters after it are still typed.
        if (term::IsControlCharacter(static_cast<unsigned char>(c))) {
            refused = true;
            continue;
        }
        LineEdit typed = Insert(line, std::string(1, c));
        // With limit 5, typing d into "abc  " at caret 3 gives "abcd  ": its trimmed length 4
        // fits, and the extra blank is cut to give "abcd ". Typing into "abcde" exceeds 5 and is
        // refused.
        if (limit > 0 && TrimmedLength(typed.text) > limit) {
            refused = true;
            break;  // full: nothing after it goes in either
        }
        // Blanks at the end are the field's fill: as many as the field has no room for go.
        if (limit > 0 && typed.text.size() > limit) typed.text.resize(limit);
        // MoveTo keeps the caret inside the text, which may just have been cut.
        line = MoveTo(std::move(typed), typed.caret);
    }
    if (refused) state_->dialogs->SoundBell();
    // Edit runs only when text or caret changed, and Replace raises TextChanged only when the text
    // did.
    if (line.text != state_->texts[state_->focused] || line.caret != state_->caret)
        state_->Edit([&line](LineEdit) { return line; });
}

void Form::Backspace() { state_->Edit(DeleteBefore); }
void Form::DeleteForward() { state_->Edit(DeleteAt); }
void Form::CaretLeft() { state_->Edit(MoveLeft); }
void Form::CaretRight() { state_->Edit(MoveRight); }
void Form::CaretHome() { state_->Edit(MoveHome); }
void Form::CaretEnd() { state_->Edit(MoveEnd); }

std::size_t Form::Caret() const { return state_->caret; }

void Form::PlaceCaret(std::size_t position) {
    if (!state_->FocusIsTextBox()) return;
    // The position is clamped into the focused text; the call does nothing without a focused text
    // box.
    state_->caret = MoveTo(LineEdit{state_->texts[state_->focused], 0}, position).caret;
}

const WindowSpec& Form::Spec() const { return state_->spec; }

}  // namespace qrvn::forms
