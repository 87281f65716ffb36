#pragma once
// Zip codes as lists write them: a spreadsheet drops the leading zeros of a number
// (00501 becomes 501) and keeps the four digits of ZIP+4 (49085-1234). Nothing here
// fails; a text that is no zip code gives none.

#include <optional>
#include <string>
#include <string_view>

namespace qrvn::search_text {

// The five-digit zip code that written means; nothing when it means none. Blanks
// around it are left out, then:
//   1 to 5 digits ........................ the zip code, zeros put back in front
//                                          ("501" gives 00501, "49085" 49085)
//   6 to 9 digits ........................ ZIP+4 written as one number, zeros put back
//                                          in front to nine digits ("5011234" gives
//                                          00501), its first five
//   1 to 5 digits, "-", 4 digits ......... ZIP+4: the first part as above
//                                          ("49085-1234" gives 49085)
// A number as a spreadsheet may write it, with a trailing ".0", is read without it.
// Anything else (letters, other signs, an empty text, more digits) means none.
std::optional<std::string> ZipAsWritten(std::string_view written);

}  // namespace qrvn::search_text
