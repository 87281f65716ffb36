#pragma once
// The bytes the terminal sends, put together into the characters of the locale's
// character set (setlocale; UTF-8 as a rule), one byte at a time, for the key decoder
// (keys.h). The curses library reads the bytes and the keys its terminal description
// names; this puts the characters together itself, so that bytes that are no character
// are seen and named instead of taking the input after them along.
//
// What comes out (RawKey):
//   - a character complete: RawKey{code = its wide character};
//   - a key the curses library decoded (a code from KEY_MIN on): RawKey{code, functionKey};
//   - bytes that are no character: RawKey{undecodable = the bytes}. That is a byte no
//     character begins with, a character begun and broken off by a byte that does not
//     continue it (the breaking byte is then read afresh), or a character begun and then
//     nothing more (Pause). Such bytes in a row come out together, before the input that
//     follows them.
//
// Choices made where the terminal leaves them open:
//   - Bytes that are no character are held until a character or a key follows or a pause
//     comes (Waiting), so that a run of them is named once.

#include <cwchar>
#include <string>
#include <vector>

#include "forms/keys.h"

namespace qrvn::forms {

class LocaleCharacters {
public:
    LocaleCharacters();
    // One input of the curses library: a byte (below 256) or a key code.
    std::vector<RawKey> Feed(int input);
    // Nothing followed in time: what is held back comes out as bytes that are no character.
    std::vector<RawKey> Pause();
    // Bytes are held back: the caller should call Pause soon when nothing more comes.
    bool Waiting() const { return !begun_.empty() || !refused_.empty(); }

private:
    std::vector<RawKey> FeedByte(char byte);
    void Refuse();

    std::mbstate_t state_;
    std::string begun_;    // the bytes of a character begun
    std::string refused_;  // bytes that are no character, not yet handed out
};

}  // namespace qrvn::forms
