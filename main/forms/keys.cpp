/*
 * Turns terminal input into toolkit keys. FunctionKey maps curses key codes and CharacterKey maps
 * characters, with control codes as Ctrl letters. KeyDecoder::Feed combines an Esc with the key
 * after it into an Alt key or Close. An Esc waits in escapePending_ until the next input or until
 * Pause reports that nothing followed in time.
 */
#include "forms/keys.h"

#include <curses.h>

#include <cctype>

#include "forms/utf8.h"

namespace qrvn::forms {

namespace {

constexpr int EscapeCode = 27;

std::optional<Key> FunctionKey(int code) {
    switch (code) {
        case KEY_LEFT: return Plain(KeyKind::Left);
        case KEY_RIGHT: return Plain(KeyKind::Right);
        case KEY_UP: return Plain(KeyKind::Up);
        case KEY_DOWN: return Plain(KeyKind::Down);
        case KEY_HOME: return Plain(KeyKind::Home);
        case KEY_END: return Plain(KeyKind::End);
        case KEY_BACKSPACE: return Plain(KeyKind::Backspace);
        case KEY_DC: return Plain(KeyKind::Delete);
        case KEY_BTAB: return Plain(KeyKind::BackTab);
        case KEY_ENTER: return Plain(KeyKind::Enter);
        case KEY_MOUSE: return Plain(KeyKind::Mouse);
        case KEY_RESIZE: return Plain(KeyKind::Resize);
        default: break;
    }
    if (code == KEY_F(10)) return Plain(KeyKind::F10);
    if (code == KEY_F(52)) return Plain(KeyKind::Close);  // Alt+F4 sent as one code
    return std::nullopt;
}

// Tab (9), line feed (10), carriage return (13) and 8 lie in the Ctrl range 1..26, so they are
// matched first; code 3, for example, becomes Ctrl+C.
std::optional<Key> CharacterKey(int code) {
    switch (code) {
        case '\t': return Plain(KeyKind::Tab);
        case '\r':
        case '\n': return Plain(KeyKind::Enter);
        case 8:
        case 127: return Plain(KeyKind::Backspace);
        case EscapeCode: return Plain(KeyKind::Escape);
        default: break;
    }
    if (code >= 1 && code <= 26) return CtrlOf(static_cast<char>('A' + code - 1));
    // Control codes 28 to 31 mean nothing here and give no key.
    if (code < ' ') return std::nullopt;
    return Typed(EncodeUtf8(static_cast<char32_t>(code)));
}

// The key pressed together with Alt, when it means something with Alt.
std::optional<Key> WithAlt(const Key& key) {
    // Only a single-byte letter or digit counts: Esc then 'f' gives Alt+F, while Esc then 'é' or a
    // Tab does not.
    if (key.kind == KeyKind::Character && key.text.size() == 1 && std::isalnum(static_cast<unsigned char>(key.text[0])))
        return AltOf(static_cast<char>(std::toupper(static_cast<unsigned char>(key.text[0]))));
    return std::nullopt;
}

}  // namespace

// Traces: Esc then 'f' gives one Alt+F; Esc then Left gives Escape and Left; Esc then Esc gives
// Escape, and the second Esc still waits.
std::vector<Key> KeyDecoder::Feed(RawKey raw) {
    const bool escape = !raw.functionKey && raw.code == EscapeCode;
    if (escape) {
        const bool escapeKey = escapePending_;  // Esc Esc: the first was the Esc key
        escapePending_ = true;
        return escapeKey ? std::vector<Key>{Plain(KeyKind::Escape)} : std::vector<Key>{};
    }
    const std::optional<Key> key = raw.functionKey ? FunctionKey(raw.code) : CharacterKey(raw.code);
    std::vector<Key> keys;
    if (escapePending_) {
        escapePending_ = false;
        // Esc followed by F4 is Alt+F4 sent as two inputs, and it closes the window.
        if (raw.functionKey && raw.code == KEY_F(4)) return {Plain(KeyKind::Close)};
        if (const std::optional<Key> alt = key ? WithAlt(*key) : std::nullopt) return {*alt};
        // When the key after an Esc means nothing with Alt, the Esc is the Esc key. If that key
        // also maps to nothing, only the Escape comes back.
        keys.push_back(Plain(KeyKind::Escape));
    }
    if (key) keys.push_back(*key);
    return keys;
}

std::optional<Key> KeyDecoder::Pause() {
    if (!escapePending_) return std::nullopt;
    escapePending_ = false;
    return Plain(KeyKind::Escape);
}

}  // namespace qrvn::forms
