#pragma once
// Conversions between UTF-8 text and code points, one screen cell per code point.

#include <string>

namespace qrvn::forms {

// Bytes that do not form a valid character become U+FFFD each.
std::u32string DecodeUtf8(const std::string& text);
std::string EncodeUtf8(char32_t character);

}  // namespace qrvn::forms
