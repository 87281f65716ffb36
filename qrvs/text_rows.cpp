/*
 * Shows the text listing: the page top, the column header, then rows counted from HeaderLastRow.
 */
#include "qrvs/text_rows.h"

#include "qrvs/pages.h"

namespace qrvn::quick {

void TextRows::Begin() { ShowPageTop(screen_, searchLine_); }

void TextRows::BeginRows() {
    ShowColumnHeader(screen_);
    lineCounter_ = HeaderLastRow;
}

void TextRows::Row(const ZipCodeRecord& record) {
    ShowRow(screen_, record);
    // At ListingLastRow a terminal waits for a key and redraws the header; plain output only
    // resets the count.
    if (++lineCounter_ < ListingLastRow) return;
    if (screen_.IsTerminal()) {
        ShowPrompt(screen_);
        screen_.WaitForKeyPress();
        ShowPageHeader(screen_, searchLine_);
    }
    lineCounter_ = HeaderLastRow;
}

void TextRows::NoMoreMatches() { ShowNoMoreMatches(screen_); }

}  // namespace qrvn::quick
