#pragma once
// Keys as the toolkit understands them, decoded from what the terminal delivers: the
// characters typed (wide characters, as the curses library reads them in the locale's
// character set) and the curses key codes of the keys the terminal's description
// (terminfo) names.
//
// Where the description does not name a key the terminal sends, its escape sequence
// arrives character by character and is decoded here: the common xterm, vt100/vt220 and
// Linux console sequences for the arrows, Home, End, Delete, Shift+Tab and the function
// keys (CSI "ESC [" with parameters and a final character, SS3 "ESC O" and a character,
// the console's "ESC [ [" and a letter for F1 to F5), modified or not. A sequence that
// decodes to no key of the toolkit, or that breaks off, is dropped: it never arrives as
// typed text.
//
// Alt+key arrives as Esc followed by the key (or by its sequence); an Esc with nothing
// following within a moment (Pause) is the Esc key itself.
//
// Bracketed paste: text the terminal marks as pasted ("ESC [200~" to "ESC [201~")
// arrives as one Paste key holding the text, its control characters (codes 0-31, 127,
// 128-159, line ends included) removed, so that a paste never runs a command. The
// paste ends at an end mark after which the terminal goes quiet (Pause). An end mark
// followed at once by more input ends nothing: the mark is dropped and the input after
// it is pasted text too, up to the next end mark followed by quiet. A paste that holds
// an end mark of its own (text pasted from a hostile page) and keys that come in the
// same burst as a paste's end are thus text, never commands: the terminal writes a
// paste in one go, so only its own, last, end mark is followed by quiet.
//
// Characters: the database holds Latin-1, so a typed character is one byte of Latin-1
// (its code below 256). A character beyond Latin-1, typed or in a paste, arrives as an
// Unstorable key naming it, for the window to refuse; a typed control character that no
// key names (a C1 code) is dropped. Bytes that are no character of the locale's
// character set (a Latin-1 terminal under a UTF-8 locale, a sequence cut short) arrive
// as an Undecodable key holding them, typed or in a paste, for the window to refuse; a
// paste that holds one is refused whole, as one with a character beyond Latin-1 is.
//
// Choices made where the terminal leaves them open:
//   - Find and Select (vt220) and the keypad's Home and End keys are Home and End.
//   - A paste whose end mark does not come ends after PasteGiveUpPauses pauses in a row.
//   - "At once" is before the next pause: a key typed within a pause's length of a
//     paste's end (the terminal's wait for a sequence, 30 ms) is pasted text, dropped
//     if it is no character. The paste itself arrives at that pause. The alternative,
//     the input of one read of the terminal, is no boundary the terminal keeps: a
//     paste may come in several reads, and the curses library reads a byte at a time.

#include <optional>
#include <string>
#include <vector>

namespace qrvn::forms {

enum class KeyKind {
    Character,    // text holds the typed character (one Latin-1 byte, no control character)
    Paste,        // text holds the pasted text (Latin-1, control characters removed)
    Unstorable,   // character holds a typed or pasted character beyond Latin-1
    Undecodable,  // text holds bytes, typed or pasted, that are no character of the locale
    Ctrl,         // letter holds 'A'..'Z'
    Alt,          // letter holds the key in capitals ('A'..'Z', digits)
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
    F1,
    F10,
    Close,   // Alt+F4: close the window
    Mouse,   // a mouse event is waiting to be read
    Resize,  // the terminal changed its size
};

struct Key {
    KeyKind kind = KeyKind::Character;
    std::string text;
    char letter = 0;
    char32_t character = 0;
    bool operator==(const Key&) const = default;
};

inline Key Plain(KeyKind kind) { return Key{kind, "", 0, 0}; }
inline Key Typed(const std::string& text) { return Key{KeyKind::Character, text, 0, 0}; }
inline Key Pasted(const std::string& text) { return Key{KeyKind::Paste, text, 0, 0}; }
inline Key Unstorable(char32_t character) { return Key{KeyKind::Unstorable, "", 0, character}; }
inline Key Undecodable(const std::string& bytes) { return Key{KeyKind::Undecodable, bytes, 0, 0}; }
inline Key CtrlOf(char letter) { return Key{KeyKind::Ctrl, "", letter, 0}; }
inline Key AltOf(char letter) { return Key{KeyKind::Alt, "", letter, 0}; }

// One input from the terminal: a character (functionKey false) or a curses key code; or,
// when undecodable is not empty, bytes that are no character of the locale (code and
// functionKey unused).
struct RawKey {
    int code = 0;
    bool functionKey = false;
    std::string undecodable;
    bool operator==(const RawKey&) const = default;
};

class KeyDecoder {
public:
    static constexpr int PasteGiveUpPauses = 40;

    // The keys this input completes: usually one; none while a sequence or a paste is
    // not complete yet, or for an input that means nothing here; two when an Esc turns
    // out to be the Esc key followed by another key.
    std::vector<Key> Feed(const RawKey& raw);
    // Nothing followed in time: a waiting Esc is the Esc key, a sequence that broke off
    // is dropped; a paste whose end mark came ends, one without waits for its end mark
    // (up to PasteGiveUpPauses pauses).
    std::vector<Key> Pause();
    // A sequence or a paste is under way: the terminal should call Pause soon when
    // nothing more comes.
    bool Waiting() const { return state_ != State::Ground; }

private:
    enum class State { Ground, Escape, Sequence, Paste };

    std::vector<Key> FeedEscape(const RawKey& raw);
    std::vector<Key> FeedSequence(const RawKey& raw);
    std::vector<Key> FeedPaste(const RawKey& raw);
    std::vector<Key> EndPaste();

    State state_ = State::Ground;
    bool alt_ = false;            // an Esc came before the Esc that began the sequence
    std::string sequence_;        // what followed the Esc so far ("[", "[21", "O", "[[")
    bool overlong_ = false;       // the sequence outgrew any key's: it is dropped at its end
    std::string pasted_;          // the paste so far
    std::string pasteEnd_;        // a possible end mark of the paste so far
    std::optional<Key> pasteRefused_;  // the first input pasted that no box takes (Unstorable, Undecodable)
    int pastePauses_ = 0;
    bool pasteEndSeen_ = false;   // the paste's end mark came last: a pause ends the paste
};

}  // namespace qrvn::forms
