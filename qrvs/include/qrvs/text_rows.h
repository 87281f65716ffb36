#pragma once
// The text format: the quick search's pages (pages.h), 15 rows a page on a terminal.

#include <string>

#include "qrvs/row_writer.h"

namespace qrvn::quick {

class TextRows final : public RowWriter {
public:
    TextRows(term::TextScreen& screen, std::string searchLine) : screen_(screen), searchLine_(std::move(searchLine)) {}

    void Begin() override;
    void BeginRows() override;
    // Shows the row; after the 15th of a page, on a terminal, waits for a key and starts
    // a new page (off a terminal the listing is one long page).
    void Row(const ZipCodeRecord& record) override;
    void NoMoreMatches() override;
    void End() override {}
    bool OutputFailed() const override { return screen_.WriteError() != 0; }

private:
    term::TextScreen& screen_;
    std::string searchLine_;
    int lineCounter_ = 0;  // the screen row of the last line shown
};

}  // namespace qrvn::quick
