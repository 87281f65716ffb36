#pragma once
// Letters of stored text (single-byte Latin-1, as the database holds it): capitals,
// trimming, and the plain letters under accents.

#include <string>
#include <string_view>

namespace qrvn::search_text {

// text with its small letters as capitals: a-z, and the Latin-1 small letters 0xE0-0xFE
// (all but 0xF7, the division sign) as their capitals 0xC0-0xDE. Sharp s (0xDF) and
// y with diaeresis (0xFF) have no capital in Latin-1 and stay; every other byte stays.
std::string Capitals(std::string text);

// text without the blanks at both ends (only the blank character counts).
std::string TrimBlanks(std::string_view text);

// text with each Latin-1 letter that carries an accent as its plain letter (É as E,
// ñ as n, Ø as O), and each ligature or letter beyond a-z spelled in plain letters
// (Æ as AE, ß as SS, Þ as TH, Ð as D), keeping capitals as capitals. Every other byte
// stays.
std::string PlainLetters(std::string_view text);

}  // namespace qrvn::search_text
