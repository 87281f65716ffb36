#pragma once
// The json format (row_writer.h): one array, one object a line.

#include "quick/row_writer.h"

namespace qrvn::quick {

class JsonRows final : public RowWriter {
public:

    void Begin() override {}
    void BeginRows() override;
    void Row(const ZipCodeRecord& record) override;
    void NoMoreMatches() override {}
    void End() override;
    bool OutputFailed() const override { return DataOutputFailed(); }

private:
    bool anyRow_ = false;
};

// text as a JSON string, quotes included: the double quote and the backslash escaped,
// and any character below code 32 as \u00XX. text is UTF-8.
std::string JsonString(const std::string& text);

}  // namespace qrvn::quick
