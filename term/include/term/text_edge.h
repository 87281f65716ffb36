#pragma once
// Text crossing the edge between the database and the people who read and type it.
//
// The database holds single-byte characters: codes 32-126 and 160-255 are the Latin-1
// characters of the same codes; codes 0-31, 127 and 128-159 are control characters,
// which no field is meant to hold (the ways in refuse them). On the way out every
// control character becomes a visible escape, so that no stored byte can act on a
// terminal or a printer; on a UTF-8 locale the Latin-1 characters become their UTF-8
// sequences. On the way in, UTF-8 text becomes Latin-1 again.
//
// Capitals are made one way everywhere (Capitals): a-z, and the Latin-1 small letters
// U+00E0..U+00FE but the division sign, become their capitals; sharp s and y with
// diaeresis, which have no capital in Latin-1, stay as they are.
//
// Choices made here:
//   - The escape of a control character is a backslash, "x" and its code in two capital
//     hex digits: ESC is written \x1B; on a UTF-8 locale a C1 character (U+0080..U+009F)
//     is written by its code point (\x9B), a byte that is not UTF-8 by the byte.
//   - The locale is read from LC_ALL, LC_CTYPE and LANG (the first one set), without
//     setlocale: a codeset named UTF-8 (any case, with or without the hyphen) is UTF-8;
//     every other locale, and none, is single-byte, where text passes as it is stored.

#include <optional>
#include <string>
#include <string_view>

namespace qrvn::term {

enum class Charset { Utf8, SingleByte };

// The character set of the user's locale.
Charset LocaleCharset();

// True for codes 0-31, 127 and 128-159. Inline: the generator asks it of every byte of
// every row it imports.
inline bool IsControlCharacter(unsigned char code) { return code < 32 || (code >= 127 && code < 160); }
// True when text holds a control character.
bool HasControlCharacter(std::string_view text);

// stored (database bytes) as it is shown in charset: control characters escaped,
// Latin-1 as UTF-8 when charset is Utf8.
std::string ShowableText(std::string_view stored, Charset charset);

// typed (text in charset, such as a file name) as it is shown: its characters as they
// are, its control characters escaped, and on a UTF-8 locale every byte that is not part
// of a valid UTF-8 sequence escaped too.
std::string ShowableTyped(std::string_view typed, Charset charset);

// Whether typed is text in charset: always in a single-byte one; in UTF-8 when it holds
// valid UTF-8 sequences only.
bool IsText(std::string_view typed, Charset charset);

// typed (text in charset) as the database holds it: UTF-8 decoded to Latin-1 when
// charset is Utf8. Nothing when typed holds a character beyond Latin-1 (U+00FF) or is
// not valid UTF-8. Control characters pass: the caller refuses them (HasControlCharacter).
std::optional<std::string> StoredText(std::string_view typed, Charset charset);

// stored with its small letters made capitals (see above); every other byte as it is.
std::string Capitals(std::string stored);

}  // namespace qrvn::term
