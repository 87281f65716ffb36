#pragma once
// Keys as the toolkit understands them, decoded from what the terminal delivers: wide
// characters and the curses key codes. Alt+key arrives from the terminal as Esc followed
// by the key; an Esc with nothing following within a moment is the Esc key itself.

#include <optional>
#include <string>
#include <vector>

namespace qrvn::forms {

enum class KeyKind {
    Character,  // text holds the typed character (UTF-8)
    Ctrl,       // letter holds 'A'..'Z'
    Alt,        // letter holds the key in capitals ('A'..'Z', digits)
    Enter,
    Escape,
    Tab,
    BackTab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Backspace,
    Delete,
    F10,
    Close,   // Alt+F4: close the window
    Mouse,   // a mouse event is waiting to be read
    Resize,  // the terminal changed its size
};

struct Key {
    KeyKind kind = KeyKind::Character;
    std::string text;
    char letter = 0;
    bool operator==(const Key&) const = default;
};

inline Key Plain(KeyKind kind) { return Key{kind, "", 0}; }
inline Key Typed(const std::string& text) { return Key{KeyKind::Character, text, 0}; }
inline Key CtrlOf(char letter) { return Key{KeyKind::Ctrl, "", letter}; }
inline Key AltOf(char letter) { return Key{KeyKind::Alt, "", letter}; }

// One input from the terminal: a character (functionKey false) or a curses key code.
struct RawKey {
    int code = 0;
    bool functionKey = false;
};

class KeyDecoder {
public:
    // The keys this input completes: usually one; none while a lone Esc waits for what
    // follows, or for an input that means nothing here; two when a key that means
    // nothing with Alt follows an Esc (the Esc key, then that key).
    std::vector<Key> Feed(RawKey raw);
    // Nothing followed in time: a waiting Esc is the Esc key.
    std::optional<Key> Pause();
    bool Waiting() const { return escapePending_; }

private:
    bool escapePending_ = false;
};

}  // namespace qrvn::forms
