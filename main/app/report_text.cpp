/*
 * Builds the printable text of the single entry report from one record: a title, a blank line,
 * four labelled fields, a blank line and a form feed, each ending in a carriage return and line
 * feed.
 */
#include "app/report_text.h"

namespace qrvn::app {

namespace {
const std::string ReportLineEnd = "\r\n";
}

std::string SingleEntryReportText(const ZipCodeRecord& record) {
    std::string text;
    // A city of "DALLAS" gives the line "City.......:  DALLAS\r\n"; a field with no text leaves
    // just the label and its two spaces.
    for (const std::string& line : {
             std::string("Single Entry Report"),
             std::string(),
             "City.......:  " + record.Get(ZipField::City),
             "State......:  " + record.Get(ZipField::State),
             "Zip Code...:  " + record.Get(ZipField::ZipCode),
             "Area Code..:  " + record.Get(ZipField::AreaCode),
             std::string(),
             std::string("\f"),
         }) {
        text += line + ReportLineEnd;
    }
    return text;
}

}  // namespace qrvn::app
