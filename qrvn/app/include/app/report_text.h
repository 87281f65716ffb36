#pragma once
// The single entry report as printed.

#include <string>

#include "store/zip_table.h"

namespace qrvn::app {

// Eight lines, each ended by CR LF: "Single Entry Report", an empty line, the city (25
// characters), state (2), zip code (10) and area code (3) of record, each after its
// 12-character label and two blanks, an empty line, and a form feed alone. The fields
// are written in UTF-8 (a Latin-1 letter takes two bytes), and a control character in
// a field as a visible escape (\x1B): the report's own CR LF and form feed are its only
// control codes.
std::string SingleEntryReportText(const ZipCodeRecord& record);

}  // namespace qrvn::app
