#pragma once
// The csv and tsv formats (row_writer.h): a header row (unless left out), then one line
// per row.

#include "qrvs/row_writer.h"
#include "term/text_edge.h"

namespace qrvn::quick {

class DelimitedRows final : public RowWriter {
public:
    struct Dialect {
        char separator;
        const char* lineEnd;
        bool quotesFields;  // a field holding the separator or a double quote is quoted
    };
    static constexpr Dialect Csv{',', "\r\n", true};
    static constexpr Dialect Tsv{'\t', "\n", false};

    // headerRow false: no header row (--no-header).
    DelimitedRows(Dialect dialect, bool headerRow)
        : dialect_(dialect), headerRow_(headerRow), charset_(term::LocaleCharset()) {}

    void Begin() override {}
    void BeginRows() override;
    void Row(const ZipCodeRecord& record) override;
    void NoMoreMatches() override {}
    void End() override {}
    bool OutputFailed() const override { return DataWriteError() != 0; }

private:
    // Appends the field of value (shown text) to line_, quoted where the dialect wants.
    void AppendField(std::string_view value);

    Dialect dialect_;
    bool headerRow_;
    term::Charset charset_;
    std::string line_;   // the line being made
    std::string shown_;  // a field's value as shown
};

}  // namespace qrvn::quick
