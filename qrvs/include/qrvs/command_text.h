#pragma once
// The quick-search command's request: its command text (the city and state in it:
// search_text::SplitAtFirstComma).

#include <optional>
#include <string>
#include <vector>

#include "term/text_edge.h"

namespace qrvn::quick {

// The program's arguments, typed in charset, as the database holds text (Latin-1, see
// StoredText); nothing when one holds a character beyond Latin-1 or is not valid text in
// charset.
std::optional<std::vector<std::string>> StoredArguments(const std::vector<std::string>& arguments,
                                                        term::Charset charset);

// The command text: the (stored) arguments joined by single blanks, in capitals
// (term::Capitals), trimmed of blanks at both ends (search_text::TrimBlanks).
std::string CommandText(const std::vector<std::string>& arguments);

}  // namespace qrvn::quick
