#pragma once
// A character (a Unicode code point: a Latin-1 byte's code, a screen cell's character)
// as UTF-8.

#include <string>

namespace qrvn::term {

std::string EncodeUtf8(char32_t character);

}  // namespace qrvn::term
