#pragma once
// --summary: in place of a lookup's rows, each area code among them once, with how many
// zip codes (rows) of the lookup have it, in area code order ("which area codes does
// Lansing have?"):
//
//   text  one line per area code: "517  12 zip codes" (or "1 zip code")
//   csv   a header row "area_code,zip_codes" (unless left out), then "517,12", CR LF
//   tsv   the same with a tab, LF
//   json  [{"area_code": "517", "zip_codes": 12}, ...], one object a line
//
// The lines go out at the end of the lookup, written as row_writer.h writes its
// formats; nothing fails here.

#include <cstddef>
#include <map>
#include <string>

#include "qrvs/row_writer.h"
#include "term/text_screen.h"

namespace qrvn::quick {

class AreaCodeSummary final : public RowWriter {
public:
    AreaCodeSummary(Format format, term::TextScreen& screen, bool headerRow)
        : format_(format), screen_(screen), headerRow_(headerRow) {}

    void Begin() override {}
    void BeginRows() override {}
    void Row(const ZipCodeRecord& record) override;
    void NoMoreMatches() override {}
    void End() override;
    bool OutputFailed() const override { return false; }

private:
    Format format_;
    term::TextScreen& screen_;
    bool headerRow_;
    std::map<std::string, std::size_t> zipCodes_;  // by area code
};

}  // namespace qrvn::quick
