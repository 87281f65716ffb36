/*
 * Counts zip codes per area code as rows arrive through Row; End then writes the counts in the
 * map's sorted order of area codes, as screen lines for text, as a JSON array of objects, or as
 * CSV or tab-separated rows with an optional header.
 */
#include "qrvs/area_code_summary.h"

#include "qrvs/json_rows.h"

namespace qrvn::quick {

void AreaCodeSummary::Row(const ZipCodeRecord& record) { ++zipCodes_[std::string(FieldValue(record, ZipField::AreaCode))]; }

void AreaCodeSummary::End() {
    if (format_ == Format::Text) {
        for (const auto& [areaCode, count] : zipCodes_) {
            screen_.WriteLine(areaCode + "  " + std::to_string(count) + (count == 1 ? " zip code" : " zip codes"));
        }
        return;
    }
    const term::Charset charset = format_ == Format::Json ? term::Charset::Utf8 : term::LocaleCharset();
    std::string out;
    if (format_ == Format::Json) {
        out = "[";
        for (const auto& [areaCode, count] : zipCodes_) {
            // Before the first object out holds only "[", so a size of 1 marks the first entry,
            // which gets no leading comma.
            out += out.size() == 1 ? "\n  {" : ",\n  {";
            std::string shown;
            AppendShowable(shown, areaCode, charset);
            AppendJsonString(out, "area_code");
            out += ": ";
            AppendJsonString(out, shown);
            out += ", ";
            AppendJsonString(out, "zip_codes");
            out += ": " + std::to_string(count) + "}";
        }
        // With no area codes the whole output is "[]" on one line.
        out += zipCodes_.empty() ? "]\n" : "\n]\n";
    } else {
        const char separator = format_ == Format::Csv ? ',' : '\t';
        const char* const lineEnd = format_ == Format::Csv ? "\r\n" : "\n";
        if (headerRow_) out = std::string("area_code") + separator + "zip_codes" + lineEnd;
        for (const auto& [areaCode, count] : zipCodes_) {
            AppendShowable(out, areaCode, charset);
            out += separator + std::to_string(count) + lineEnd;
        }
    }
    WriteData(out);
}

}  // namespace qrvn::quick
