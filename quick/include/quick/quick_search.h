#pragma once
// The quick-search command from its command text to its last line: the usage text, the
// database check, the seek and the paged listing of the matching rows.

#include <string>

#include "term/text_screen.h"

namespace qrvn::quick {

// Runs the command on its command text (see CommandText), writing to screen.
// Returns on every way out of its own (usage, missing database, end of the listing);
// a failing store operation throws StoreError, a layout file that cannot be used
// SiteError (site/site_error.h).
void QuickSearch(const std::string& commandText, term::TextScreen& screen);

}  // namespace qrvn::quick
