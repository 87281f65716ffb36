#pragma once
// Breaking a message into the lines of a dialog box.

#include <string>
#include <vector>

namespace qrvn::forms {

// Splits text at each line break (CR LF; a CR or LF alone counts as one too), then
// wraps every line longer than width cells: at the last blank that lets the part fit,
// or, in a word longer than width, after width cells. The blanks at a wrap are dropped;
// blanks elsewhere, leading blanks included, stay.
std::vector<std::string> WrapText(const std::string& text, int width);

}  // namespace qrvn::forms
