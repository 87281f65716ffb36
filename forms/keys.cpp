#include "forms/keys.h"

#include <curses.h>

#include <cctype>
#include <string_view>

#include "term/text_edge.h"

namespace qrvn::forms {

namespace {

constexpr int EscapeCode = 27;
constexpr std::string_view PasteStart = "[200~";
constexpr std::string_view PasteEndMark = "\x1b[201~";
// A longer sequence is no key's: it is taken to its end and dropped.
constexpr std::size_t LongestSequence = 32;

std::optional<Key> FunctionKey(int code) {
    switch (code) {
        case KEY_LEFT: return Plain(KeyKind::Left);
        case KEY_RIGHT: return Plain(KeyKind::Right);
        case KEY_UP: return Plain(KeyKind::Up);
        case KEY_DOWN: return Plain(KeyKind::Down);
        case KEY_HOME:
        case KEY_FIND:
        case KEY_A1: return Plain(KeyKind::Home);
        case KEY_END:
        case KEY_SELECT:
        case KEY_C1: return Plain(KeyKind::End);
        case KEY_BACKSPACE: return Plain(KeyKind::Backspace);
        case KEY_DC: return Plain(KeyKind::Delete);
        case KEY_BTAB: return Plain(KeyKind::BackTab);
        case KEY_ENTER: return Plain(KeyKind::Enter);
        case KEY_MOUSE: return Plain(KeyKind::Mouse);
        case KEY_RESIZE: return Plain(KeyKind::Resize);
        default: break;
    }
    if (code == KEY_F(1)) return Plain(KeyKind::F1);
    if (code == KEY_F(10)) return Plain(KeyKind::F10);
    if (code == KEY_F(52)) return Plain(KeyKind::Close);  // Alt+F4 sent as one code
    return std::nullopt;
}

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
    if (code > 0xFF) return Unstorable(static_cast<char32_t>(code));
    if (code < 0 || term::IsControlCharacter(static_cast<unsigned char>(code))) return std::nullopt;
    return Typed(std::string(1, static_cast<char>(code)));
}

// The key of one input outside sequences and pastes, if any.
std::optional<Key> KeyOf(const RawKey& raw) {
    if (!raw.undecodable.empty()) return Undecodable(raw.undecodable);
    return raw.functionKey ? FunctionKey(raw.code) : CharacterKey(raw.code);
}

// The key pressed together with Alt, when it means something with Alt.
std::optional<Key> WithAlt(const Key& key) {
    if (key.kind == KeyKind::Character && std::isalnum(static_cast<unsigned char>(key.text[0])) &&
        static_cast<unsigned char>(key.text[0]) < 0x80)
        return AltOf(static_cast<char>(std::toupper(static_cast<unsigned char>(key.text[0]))));
    return std::nullopt;
}

// Function key number (F1 to F12), with Alt or not.
std::optional<Key> FunctionNumber(int number, bool alt) {
    if (number == 4 && alt) return Plain(KeyKind::Close);
    if (alt) return std::nullopt;
    if (number == 1) return Plain(KeyKind::F1);
    if (number == 10) return Plain(KeyKind::F10);
    return std::nullopt;
}

struct Parameters {
    int first = 0;     // the key's number in "~" sequences
    bool alt = false;  // the modifier (the second parameter, 1 + a bit set) holds Alt
};

Parameters ReadParameters(std::string_view text) {
    Parameters read;
    int values[2] = {0, 0};
    std::size_t index = 0;
    for (const char c : text) {
        if (c == ';') {
            if (++index == 2) break;
        } else if (c >= '0' && c <= '9') {
            values[index] = values[index] * 10 + (c - '0');
        }
    }
    read.first = values[0];
    read.alt = values[1] > 0 && ((values[1] - 1) & 2) != 0;
    return read;
}

// The number F1 to F12 of a vt220 "~" key, 0 for none.
int VtFunctionNumber(int key) {
    if (key >= 11 && key <= 15) return key - 10;
    if (key >= 17 && key <= 21) return key - 11;
    if (key == 23 || key == 24) return key - 12;
    return 0;
}

// The keys CSI and SS3 sequences share by their final character: the cursor keys, Home
// and End, and F1 to F4.
std::optional<Key> SharedFinalKey(char final, bool alt) {
    switch (final) {
        case 'A': return Plain(KeyKind::Up);
        case 'B': return Plain(KeyKind::Down);
        case 'C': return Plain(KeyKind::Right);
        case 'D': return Plain(KeyKind::Left);
        case 'H': return Plain(KeyKind::Home);
        case 'F': return Plain(KeyKind::End);
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return FunctionNumber(final - 'P' + 1, alt);
        default: return std::nullopt;
    }
}

// "ESC [" body: parameters and intermediates, then the final character.
std::optional<Key> CsiKey(std::string_view body, bool altPrefix) {
    const Parameters parameters = ReadParameters(body.substr(0, body.size() - 1));
    const bool alt = altPrefix || parameters.alt;
    if (body.back() == 'Z') return Plain(KeyKind::BackTab);
    if (body.back() != '~') return SharedFinalKey(body.back(), alt);
    switch (parameters.first) {
        case 1:
        case 7: return Plain(KeyKind::Home);
        case 4:
        case 8: return Plain(KeyKind::End);
        case 3: return Plain(KeyKind::Delete);
        default: return FunctionNumber(VtFunctionNumber(parameters.first), alt);
    }
}

// "ESC O" and one character.
std::optional<Key> Ss3Key(char final, bool alt) {
    if (final == 'M') return Plain(KeyKind::Enter);  // the keypad's Enter
    return SharedFinalKey(final, alt);
}

// The Linux console's "ESC [ [" and a letter: F1 to F5.
std::optional<Key> ConsoleFunctionKey(char letter, bool alt) {
    if (letter < 'A' || letter > 'E') return std::nullopt;
    return FunctionNumber(letter - 'A' + 1, alt);
}

bool IsSequenceFinal(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

std::vector<Key> KeyDecoder::Feed(const RawKey& raw) {
    switch (state_) {
        case State::Escape: return FeedEscape(raw);
        case State::Sequence: return FeedSequence(raw);
        case State::Paste: return FeedPaste(raw);
        case State::Ground: break;
    }
    if (raw.undecodable.empty() && !raw.functionKey && raw.code == EscapeCode) {
        state_ = State::Escape;
        alt_ = false;
        return {};
    }
    const std::optional<Key> key = KeyOf(raw);
    if (!key) return {};
    return {*key};
}

std::vector<Key> KeyDecoder::FeedEscape(const RawKey& raw) {
    if (raw.undecodable.empty() && !raw.functionKey) {
        if (raw.code == EscapeCode) {
            if (alt_) return {Plain(KeyKind::Escape)};  // three in a row: the first is the Esc key
            alt_ = true;
            return {};
        }
        if (raw.code == '[' || raw.code == 'O') {
            state_ = State::Sequence;
            sequence_.assign(1, static_cast<char>(raw.code));
            overlong_ = false;
            return {};
        }
    }
    // The key after the Esc: Alt and that key, or the Esc key and then that key.
    std::vector<Key> keys;
    if (alt_) keys.push_back(Plain(KeyKind::Escape));
    state_ = State::Ground;
    alt_ = false;
    if (raw.functionKey && raw.code == KEY_F(4)) {
        keys.push_back(Plain(KeyKind::Close));
        return keys;
    }
    const std::optional<Key> key = KeyOf(raw);
    if (const std::optional<Key> alt = key ? WithAlt(*key) : std::nullopt) {
        keys.push_back(*alt);
        return keys;
    }
    keys.push_back(Plain(KeyKind::Escape));
    if (key) keys.push_back(*key);
    return keys;
}

std::vector<Key> KeyDecoder::FeedSequence(const RawKey& raw) {
    if (!raw.undecodable.empty() || raw.functionKey || raw.code < 0x20 || raw.code > 0x7E) {
        // The sequence broke off: it is dropped, and the input is taken afresh.
        state_ = State::Ground;
        return Feed(raw);
    }
    const char c = static_cast<char>(raw.code);
    const bool ss3 = sequence_ == "O";
    const bool console = sequence_ == "[[";
    if (sequence_ == "[" && c == '[') {  // the console's function keys: one letter follows
        sequence_ += c;
        return {};
    }
    // SS3 and the console's keys end with their next character, CSI with a final one.
    const bool complete = ss3 || console || IsSequenceFinal(c);
    if (sequence_.size() < LongestSequence) {
        sequence_ += c;
    } else {
        overlong_ = true;
    }
    if (!complete) return {};
    const bool altPrefix = alt_;
    const bool overlong = overlong_;
    state_ = State::Ground;
    alt_ = false;
    overlong_ = false;
    if (overlong) return {};
    if (sequence_ == PasteStart) {
        state_ = State::Paste;
        pasted_.clear();
        pasteEnd_.clear();
        pasteRefused_.reset();
        pastePauses_ = 0;
        pasteEndSeen_ = false;
        return {};
    }
    const std::optional<Key> key = ss3       ? Ss3Key(sequence_[1], altPrefix)
                                   : console ? ConsoleFunctionKey(sequence_[2], altPrefix)
                                             : CsiKey(std::string_view(sequence_).substr(1), altPrefix);
    if (!key) return {};
    if (altPrefix && key->kind != KeyKind::Close) return {Plain(KeyKind::Escape), *key};
    return {*key};
}

std::vector<Key> KeyDecoder::FeedPaste(const RawKey& raw) {
    pastePauses_ = 0;
    // Input at once after an end mark: the mark ended nothing (it came with the text,
    // or keys came in the same burst as the paste's end) and is dropped.
    pasteEndSeen_ = false;
    if (raw.functionKey) return {};  // a key the curses library found in the paste: no text
    if (!raw.undecodable.empty()) {
        if (!pasteRefused_) pasteRefused_ = Undecodable(raw.undecodable);
        return {};
    }
    if (raw.code == EscapeCode || !pasteEnd_.empty()) {
        pasteEnd_ += static_cast<char>(raw.code == EscapeCode || raw.code < 0x80 ? raw.code : 0);
        if (PasteEndMark.starts_with(pasteEnd_)) {
            if (pasteEnd_.size() == PasteEndMark.size()) {
                pasteEnd_.clear();
                pasteEndSeen_ = true;  // the paste ends if the terminal goes quiet now
            }
            return {};
        }
        // No end mark after all: what was held back is pasted text (its Esc removed).
        pasteEnd_.pop_back();
        pasted_.append(pasteEnd_.begin() + 1, pasteEnd_.end());
        pasteEnd_.clear();
        if (raw.code == EscapeCode) {
            pasteEnd_.push_back(static_cast<char>(EscapeCode));
            return {};
        }
    }
    if (raw.code > 0xFF) {
        if (!pasteRefused_) pasteRefused_ = Unstorable(static_cast<char32_t>(raw.code));
    } else if (raw.code >= 0 && !term::IsControlCharacter(static_cast<unsigned char>(raw.code))) {
        pasted_ += static_cast<char>(raw.code);
    }
    return {};
}

std::vector<Key> KeyDecoder::EndPaste() {
    state_ = State::Ground;
    pasteEnd_.clear();
    pasteEndSeen_ = false;
    if (pasteRefused_) return {*pasteRefused_};
    if (pasted_.empty()) return {};
    return {Pasted(pasted_)};
}

std::vector<Key> KeyDecoder::Pause() {
    switch (state_) {
        case State::Escape: {
            std::vector<Key> keys(alt_ ? 2 : 1, Plain(KeyKind::Escape));
            state_ = State::Ground;
            alt_ = false;
            return keys;
        }
        case State::Sequence:  // an Esc and the start of a sequence, then nothing: no key
            state_ = State::Ground;
            alt_ = false;
            return {};
        case State::Paste:
            if (pasteEndSeen_) return EndPaste();
            if (++pastePauses_ < PasteGiveUpPauses) return {};
            if (!pasteEnd_.empty()) pasted_.append(pasteEnd_.begin() + 1, pasteEnd_.end());
            return EndPaste();
        case State::Ground: break;
    }
    return {};
}

}  // namespace qrvn::forms
