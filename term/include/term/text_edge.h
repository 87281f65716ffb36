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
// Choices made here:
//   - The escape of a control character is a backslash, "x" and its code in two capital
//     hex digits: ESC is written \x1B.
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

// True for codes 0-31, 127 and 128-159.
bool IsControlCharacter(unsigned char code);
// True when text holds a control character.
bool HasControlCharacter(std::string_view text);

// stored (database bytes) as it is shown in charset: control characters escaped,
// Latin-1 as UTF-8 when charset is Utf8.
std::string ShowableText(std::string_view stored, Charset charset);

// typed (text in charset) as the database holds it: UTF-8 decoded to Latin-1 when
// charset is Utf8. Nothing when typed holds a character beyond Latin-1 (U+00FF) or is
// not valid UTF-8. Control characters pass: the caller refuses them (HasControlCharacter).
std::optional<std::string> StoredText(std::string_view typed, Charset charset);

}  // namespace qrvn::term
