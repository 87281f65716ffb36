#pragma once
// Letters of stored text (single-byte Latin-1, as the database holds it): trimming, and
// the plain letters under accents. Capitals are the text edge's (term::Capitals).
// Nothing here fails: every byte has an answer.

#include <string>
#include <string_view>

namespace qrvn::search_text {

// text without the blanks at both ends (only the blank character counts).
std::string TrimBlanks(std::string_view text);

// text with each Latin-1 letter that carries an accent as its plain letter (É as E,
// ñ as n, Ø as O), and each ligature or letter beyond a-z spelled in plain letters
// (Æ as AE, ß as SS, Þ as TH, Ð as D), keeping capitals as capitals. Every other byte
// stays.
std::string PlainLetters(std::string_view text);

}  // namespace qrvn::search_text
