#pragma once
// How QRVS writes the rows it lists, in the format asked for (--format).
//
//   text  the pages of the quick search as they have always been: banner, search line,
//         column header, rows of 48 characters, "No More Matches Found" where the
//         listing stops at a row that does not match; on a terminal 15 rows a page with
//         "Press any key . . ." between pages.
//   csv   RFC 4180: a header row "zip,state,city,area_code", then a line per row, each
//         line ended by CR LF; a field holding a comma or a double quote is put in double
//         quotes, its double quotes doubled.
//   tsv   a header row "zip<TAB>state<TAB>city<TAB>area_code", then a line per row, fields
//         separated by one tab, lines ended by LF.
//   json  an array of objects {"zip": ..., "state": ..., "city": ..., "area_code": ...},
//         one object a line, each value a string; "[]" when no row is listed.
//
// csv, tsv and json carry the rows alone: no banner, no closing line, no control codes
// and no pauses, on a terminal as well; they are data, written to standard output as
// they are, not through the text screen. A value is the field without its blank fill (the
// store keeps no trailing blanks; leading blanks stay).
//
// Choices made here:
//   - Every field goes through ShowableText (term/text_edge.h): a control character
//     stored in a row is written as a visible escape (\x1B), never raw, so no stored
//     byte can act on the terminal or break a line; hence no csv field needs quotes for
//     a line end, and no tsv field can hold a tab or a line end.
//   - text, csv and tsv are in the locale's character set (Latin-1 letters as UTF-8 on a
//     UTF-8 locale, as stored otherwise); json is UTF-8 whatever the locale, as JSON
//     text must be.
//   - A failing store operation ends the listing where it is: an array or a page may be
//     left open, and the program ends with status 1 and the store's message.

#include <memory>
#include <string>
#include <string_view>

#include "store/zip_table.h"
#include "term/text_screen.h"

namespace qrvn::quick {

enum class Format { Text, Csv, Tsv, Json };

class RowWriter {
public:
    virtual ~RowWriter() = default;
    // Before the table is positioned: the text's banner and search line.
    virtual void Begin() = 0;
    // Once it is positioned, before the first row: the text's column header, the csv
    // and tsv header row, the json array's opening bracket.
    virtual void BeginRows() = 0;
    virtual void Row(const ZipCodeRecord& record) = 0;
    // The listing stopped at a row that does not match (text: "No More Matches Found").
    virtual void NoMoreMatches() = 0;
    // After the last row (json: the closing bracket).
    virtual void End() = 0;
    // Whether writing has failed so far: the listing stops, there is no one to show the
    // rest to.
    virtual bool OutputFailed() const = 0;
};

// A writer of format: text on screen, the others on standard output. searchLine is
// the text's search line, in stored text (the others do not show it); headerRow false
// leaves out the header row of csv and tsv (--no-header).
std::unique_ptr<RowWriter> MakeRowWriter(Format format, term::TextScreen& screen, const std::string& searchLine,
                                         bool headerRow);

// The value of field in record: the field without its blank fill at the end.
std::string_view FieldValue(const ZipCodeRecord& record, ZipField field);

// Appends value (stored text) to shown as ShowableText gives it for charset.
void AppendShowable(std::string& shown, std::string_view value, term::Charset charset);

// Appends value to line in double quotes, each double quote in it doubled (RFC 4180).
void AppendQuoted(std::string& line, std::string_view value);

// Writes data (csv, tsv, json) to standard output as it is.
void WriteData(std::string_view data);
// The system's error number of the first write of data that failed (a full disk:
// ENOSPC; a pipe whose reader has gone, SIGPIPE ignored: EPIPE); 0 while none has. It is
// kept here because the C library keeps no cause: the bytes of a failed write larger than
// its buffer are dropped, and the last flush then tells nothing of them.
int DataWriteError();

// The names of the four fields in csv, tsv and json, in the order they are written.
struct NamedField {
    const char* name;
    ZipField field;
};
inline constexpr NamedField NamedFields[] = {
    {"zip", ZipField::ZipCode}, {"state", ZipField::State}, {"city", ZipField::City}, {"area_code", ZipField::AreaCode}};

}  // namespace qrvn::quick
