#include "app/report_text.h"

#include "term/text_edge.h"

namespace qrvn::app {

namespace {

const std::string ReportLineEnd = "\r\n";

// A field as the plain-text document carries it: in UTF-8, the character set of plain
// text for the spooler, with any control character a visible escape (text_edge.h), so
// that no stored byte acts on the printer.
std::string Printable(const std::string& field) { return term::ShowableText(field, term::Charset::Utf8); }

}  // namespace

std::string SingleEntryReportText(const ZipCodeRecord& record) {
    std::string text;
    for (const std::string& line : {
             std::string("Single Entry Report"),
             std::string(),
             "City.......:  " + Printable(record.Get(ZipField::City)),
             "State......:  " + Printable(record.Get(ZipField::State)),
             "Zip Code...:  " + Printable(record.Get(ZipField::ZipCode)),
             "Area Code..:  " + Printable(record.Get(ZipField::AreaCode)),
             std::string(),
             std::string("\f"),
         }) {
        text += line + ReportLineEnd;
    }
    return text;
}

}  // namespace qrvn::app
