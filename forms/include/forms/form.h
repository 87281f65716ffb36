#pragma once
// The terminal-free form model: one window described as data (controls addressed by
// name, tab order, menu tree with Ctrl shortcuts), its texts, focus and events. The
// terminal layer draws this model and turns keys and mouse into the input calls below;
// tests make the same calls directly.
//
// Texts are single-byte, as the database holds them (Latin-1, see canvas.h); the
// terminal layer converts what is typed and shown at its edge.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qrvn::forms {

enum class ControlKind { Label, TextBox, Button };

struct ControlSpec {
    std::string name;
    ControlKind kind = ControlKind::Label;
    int row = 0;  // relative to the client area (below title bar and menu bar)
    int column = 0;
    int height = 1;
    int width = 1;
    int tabIndex = 0;
    bool tabStop = false;
    bool framed = false;  // text boxes: a single-line frame, text on the middle row
    std::string text;     // caption (labels, buttons: '&' marks the access letter) or initial text
    // Text boxes: the most characters typing may put in (the width of the field the box
    // shows; blanks at the end, the field's fill, do not count); 0 for no limit. The
    // program's SetText is not limited.
    std::size_t maxLength = 0;
};

struct MenuItemSpec {
    std::string name;
    std::string caption;  // item name, then a tab and the key name when it has a shortcut
    char shortcut = 0;    // 'A'..'Z' for Ctrl+letter, 0 for none
    std::vector<MenuItemSpec> items;  // a submenu; an item with one does nothing itself
};

struct WindowSpec {
    std::string name;
    std::string caption;
    int row = 0;  // zero-based screen position of the top-left corner
    int column = 0;
    int height = 0;  // frame included
    int width = 0;
    std::vector<ControlSpec> controls;  // in the order the window defines them
    std::vector<MenuItemSpec> menuBar;
};

enum class Event { Load, Pressed, Chosen, TextChanged };

// One row of the window's binding table: the event of a control, menu item or the
// window itself (source is its name) runs the command.
struct Binding {
    std::string source;
    Event event;
    std::function<void()> command;
};

inline constexpr int ButtonsOk = 0;
inline constexpr int ButtonsYesNo = 4;
inline constexpr int AnswerOk = 1;
inline constexpr int AnswerYes = 6;
inline constexpr int AnswerNo = 7;

// How a wait for something outside the program ended (Dialogs::Await).
enum class AwaitEnd { Done, Cancelled, TimedOut };
// The limit of a wait that may last as long as it takes.
inline constexpr std::chrono::milliseconds WithoutLimit = std::chrono::milliseconds::max();

// How long a wait has lasted since start, in the unit of its limit.
inline std::chrono::milliseconds WaitedSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Modal dialogs and the terminal itself. The terminal layer shows the dialogs on screen;
// tests answer them from a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Set 0: "OK" (ENTER or Esc return 1). Set 4: "&Yes"/"&No", focus on Yes, Esc ignored.
    // CR LF in message starts a new line. An empty title leaves the title empty.
    virtual int MessageBox(const std::string& message, int buttons, const std::string& title) = 0;
    // An empty one-line field, "OK" (ENTER) returns the typed text, "Cancel" (Esc) the
    // empty text.
    virtual std::string InputBox(const std::string& prompt, const std::string& title) = 0;
    // Gives the terminal to another program while run() runs, then takes it back and
    // redraws. Without a terminal it simply calls run().
    virtual void LendTerminal(const std::function<void()>& run) { run(); }
    // The visible window changed while a command runs (a text set, the window shown).
    // The terminal layer redraws at once, so that a text set during a long command (a
    // progress text) is seen before the command ends. Without a terminal, nothing.
    virtual void WindowChanged() {}
    // Typing was refused (a full box): the terminal sounds its bell. Without one, nothing.
    virtual void SoundBell() {}
    // Waits until done() is true (it is asked every few milliseconds), at most limit:
    // for another program to end. The terminal layer keeps the window alive meanwhile:
    // keys are read, a resize redraws, and an ending signal ends the program (it throws
    // out of Await, so that the caller's scope stops what it waited for). A notice, when
    // given, is shown in a box with a Cancel button once the wait has lasted a moment;
    // Cancel (Esc, Enter) ends the wait at once. While the terminal is lent
    // (LendTerminal) nothing is shown or read: the keys are the other program's. Without
    // a terminal, done() is simply asked until it is true or the time is up.
    virtual AwaitEnd Await(const std::function<bool()>& done, const std::string& notice,
                           std::chrono::milliseconds limit);
};

// Controls and menu items are addressed by name; a name the window does not have, or a
// control of the wrong kind (SetText on a label, Press on a text box), throws
// std::invalid_argument. Events are delivered one at a time, each command running to its
// end; once the program has ended none is delivered.
class Form {
public:
    // Texts start as the controls' initial texts; the focus on the first tab stop, its
    // caret at the start. The window starts hidden.
    Form(WindowSpec spec, std::vector<Binding> bindings, Dialogs& dialogs);

    // ---- What the program calls ----
    // Replaces the text box's text; when it differs, raises the box's text-changed event
    // before returning (a handler may set the same box again: that raises the event
    // again only if the text differs once more). The caret stays within the new text.
    void SetText(const std::string& control, const std::string& text);
    // The box's current text exactly as shown.
    std::string GetText(const std::string& control) const;
    int MessageBox(const std::string& message, int buttons, const std::string& title = "");
    std::string InputBox(const std::string& prompt, const std::string& title = "");
    void LendTerminal(const std::function<void()>& run);
    AwaitEnd Await(const std::function<bool()>& done, const std::string& notice, std::chrono::milliseconds limit);
    void ShowWindow();
    bool Visible() const;
    // Marks the program as ended: no further events are delivered; the runner closes
    // every open file and ends the process.
    void EndProgram();
    bool Ended() const;

    // ---- Input, from the terminal layer or from tests ----
    void Load();                                // raises load
    void Press(const std::string& button);      // raises pressed
    void Choose(const std::string& menuItem);   // leaf items raise chosen; others do nothing
    bool CtrlKey(char letter);                  // Ctrl+letter shortcut; true when an item took it
    bool AltKey(char letter);                   // access letter of a button; true when one took it
    // Text boxes and buttons, tab stop or not; a text box gets its caret at the end of
    // its text. Labels take no focus: focusing one changes nothing.
    void Focus(const std::string& control);
    const std::string& Focused() const;
    // Tab order: ascending tab index over the tab stops, wrapping around; from a control
    // outside it, the next stop after its tab index.
    void TabNext();
    void TabPrevious();
    // Editing of the focused text box at its caret; each change raises text changed.
    // Type inserts text without its control characters, and no more of it than the box's
    // maxLength leaves room for (blanks at the end count as the field's fill: they make
    // room); when anything is left out the bell sounds (SoundBell).
    void Type(const std::string& text);
    void Backspace();
    void DeleteForward();
    void CaretLeft();
    void CaretRight();
    void CaretHome();
    void CaretEnd();
    // The caret in the focused text box, 0 at the start (0 when a button has the focus).
    std::size_t Caret() const;
    // Puts the caret of the focused text box at position, clamped to its text.
    void PlaceCaret(std::size_t position);

    const WindowSpec& Spec() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace qrvn::forms
