#pragma once
// The json format (row_writer.h): one array, one object a line.

#include "qrvs/row_writer.h"

namespace qrvn::quick {

class JsonRows final : public RowWriter {
public:

    void Begin() override {}
    void BeginRows() override;
    void Row(const ZipCodeRecord& record) override;
    void NoMoreMatches() override {}
    void End() override;
    bool OutputFailed() const override { return DataWriteError() != 0; }

private:
    bool anyRow_ = false;
    std::string object_;  // the object being made
    std::string shown_;   // a field's value as shown
};

// Appends text as a JSON string to json, quotes included: the double quote and the
// backslash escaped, and any character below code 32 as \u00XX. text is UTF-8.
void AppendJsonString(std::string& json, std::string_view text);

}  // namespace qrvn::quick
