#pragma once
// A character of the screen as UTF-8, for reading the screen back as text.

#include <string>

namespace qrvn::forms {

std::string EncodeUtf8(char32_t character);

}  // namespace qrvn::forms
