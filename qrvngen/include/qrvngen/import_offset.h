#pragma once
// How the characters of an import file (QRVN1.DAT to QRVN5.DAT) are scrambled. The
// import-file tool scrambles with these rules and the generator unscrambles with them,
// so this header is the one place where both learn them.
//
// Line feed, carriage return, blank and the bar "|" are kept: stored as themselves.
// Every other character is stored as the character whose code is lower by ImportOffset;
// reading adds ImportOffset back.
//
// ImportOffset is -128: a carried character is stored with 128 added to its code. Every
// printable ASCII character other than the blank and the bar (codes 33 to 126, which
// cover the digits, capitals and the punctuation of the zip code data) is then stored
// as a code from 161 to 254, which is none of the kept characters, not NUL (which the
// line reader drops) and inside 0..255. A stored character below 128 that is not kept
// unscrambles to a negative code, so an unscrambled text file handed to the generator
// is refused on its first line instead of being loaded as garbage.

namespace qrvn {

inline constexpr int ImportOffset = -128;

inline constexpr bool IsKeptImportCharacter(unsigned char c) {
    return c == '\n' || c == '\r' || c == ' ' || c == '|';
}

}  // namespace qrvn
