#pragma once
// Order keys: a text's place in the store's text order (TextCompare, store.h) written as
// bytes, so that a store keeps or computes the key beside the text and lets its engine
// compare keys as plain bytes (SQLite's BINARY collation, PostgreSQL's bytea order,
// std::string's <): no comparison of ours runs inside the engine.
//
// The contract, for every two texts a and b:
//   - Comparing OrderKey(a) with OrderKey(b) byte by byte, each byte unsigned and a key
//     before every longer key that begins with it, gives the sign of TextCompare(a, b).
//     So the keys are equal exactly when the texts are equal in the text order.
//   - A key depends on the text alone (never on a locale or the engine's settings).
//   - The empty text and an all-blank text have the empty key.
//   - No key holds the byte 0. So the keys of several columns joined with a 0 byte
//     between them (JoinedOrderKey) compare as the columns do, one after the other: the
//     first column decides, then the second among equals, and so on, a column's key
//     before its extensions. And the joined keys of a record's first k columns, as a
//     seek gives them, are at or before the joined key of every record whose first k
//     columns are at or after them, and after the joined key of every other record.
// Keys are kept in database files: the encoding below is part of their format and must
// not change without a new format.
//
// The encoding: only the first 255 characters take part and trailing blanks are
// dropped (as in TextCompare); then each character becomes one or two bytes:
//   codes 0 and 1 ................ 0x01 0x01 and 0x01 0x02
//   codes 2-63 ................... the code itself
//   code 64 (@) .................. 0x40 0x01
//   codes 91-96 .................. 0x40 0x02 to 0x40 0x07
//   codes 123-127 ................ 0x40 0x08 to 0x40 0x0C
//   letters A-Z and a-z .......... the capital's code, 65-90
//   codes 128-255 ................ the code less 37, 91-218, a small letter of
//                                  0xE0-0xFE (not 0xF7) as its capital 0x20 below
// No character's bytes begin another's, and the bytes of characters rank as the
// characters do, so keys compare as the texts do. The key of a text made of capitals
// and of codes 2 to 63 (digits, the blank, most punctuation) is the text itself.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qrvn {

// The longest key of one text: 255 characters of two bytes each.
inline constexpr std::size_t MaxOrderKeyLength = 510;
// What JoinedOrderKey puts between two columns' keys.
inline constexpr char kOrderKeySeparator = '\0';

// Writes text's order key at out, which has room for 2 * text.size() bytes (at most
// MaxOrderKeyLength); where the key ends.
char* WriteOrderKey(std::string_view text, char* out);

// Appends text's order key to key.
void AppendOrderKey(std::string_view text, std::string& key);

// text's order key.
std::string OrderKey(std::string_view text);

// The order keys of several columns, in column order, joined by kOrderKeySeparator.
std::string JoinedOrderKey(const std::vector<std::string>& keys);

}  // namespace qrvn
