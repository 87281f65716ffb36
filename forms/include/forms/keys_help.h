#pragma once
// The box F1 shows: every key of the window and every menu shortcut.

#include <string>

#include "forms/form.h"

namespace qrvn::forms {

inline constexpr const char* KeysHelpTitle = "Keys";

// One line a key (CR LF between them), the key's name in a column of its own: the
// toolkit's own keys, and from the window's description every menu item's shortcut with
// the item's menu path, and every button's access letter with the button.
std::string KeysHelp(const WindowSpec& spec);

}  // namespace qrvn::forms
