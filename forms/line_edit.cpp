/*
 * Caret edits on a byte string: each function takes the line by value, changes that copy and
 * returns it, keeping the caret within 0..text.size() as long as the caret it received was in
 * range.
 */
#include "forms/line_edit.h"

#include <algorithm>

namespace qrvn::forms {

LineEdit Insert(LineEdit line, const std::string& typed) {
    // Requires caret <= text.size(); the caret lands after the inserted bytes, so "ab" at caret 1
    // plus "xy" gives "axyb" at caret 3.
    line.text.insert(line.caret, typed);
    line.caret += typed.size();
    return line;
}

LineEdit DeleteBefore(LineEdit line) {
    if (line.caret == 0) return line;
    line.text.erase(--line.caret, 1);
    return line;
}

LineEdit DeleteAt(LineEdit line) {
    if (line.caret < line.text.size()) line.text.erase(line.caret, 1);
    return line;
}

LineEdit MoveLeft(LineEdit line) {
    if (line.caret > 0) --line.caret;
    return line;
}

// The clamp in MoveTo keeps a caret already at text.size() where it is.
LineEdit MoveRight(LineEdit line) { return MoveTo(std::move(line), line.caret + 1); }

LineEdit MoveHome(LineEdit line) {
    line.caret = 0;
    return line;
}

LineEdit MoveEnd(LineEdit line) {
    line.caret = line.text.size();
    return line;
}

LineEdit MoveTo(LineEdit line, std::size_t position) {
    line.caret = std::min(position, line.text.size());
    return line;
}

}  // namespace qrvn::forms
