#pragma once
// How --check writes an address list back: each row as it was read, then four columns
// of its answer (zip_check.h), in the format asked for.
//
//   csv   RFC 4180, lines ended by CR LF: the list's header row, then
//         zip_status,zip_city,zip_state,zip_area_code (unless the header is left out);
//         a field holding a comma, a double quote, a CR or a LF in double quotes, its
//         double quotes doubled. A list that began with a byte-order mark gets one too.
//   tsv   the same with one tab between fields and LF line ends; a tab, a LF, a CR and
//         a backslash in a field are written \t, \n, \r and \\.
//   json  an array of objects, one a line, each keyed by the header's names (an empty
//         name is column_N, a name given twice gets _2, _3 ... after it, counting from
//         1), then the four answer keys; every value a string, in UTF-8.
//
// The list's fields are written as they were read, byte for byte (json: a field that is
// not UTF-8 is taken as Latin-1 and written in UTF-8). A row shorter than the header is
// filled with empty fields to its width; a longer one keeps every field (json: the
// fields past the header are column_N). The answer's city, state and area code are
// written as row_writer.h writes a field: in the locale's character set (json: UTF-8).
//
// Choices made here:
//   - On a terminal every control character of a field is written as a visible escape
//     (\x1B), so that no list can act on the terminal that shows it; elsewhere the bytes
//     go out as they are.
//   - Output is gathered and written to standard output (WriteData) in large pieces; a
//     failed write stops nothing here, OutputFailed tells it.
//   - A row always has the four answer fields, so no row is written as an empty line,
//     which a reader would skip (list_reader.h): as many rows come out as went in.

#include <string>
#include <string_view>
#include <vector>

#include "qrvs/row_writer.h"
#include "qrvs/zip_check.h"
#include "term/text_edge.h"

namespace qrvn::quick {

class CheckedRows {
public:
    struct Settings {
        Format format;         // Csv, Tsv or Json
        bool headerRow;        // csv and tsv: write the header row
        bool byteOrderMark;    // csv and tsv: begin with one
        bool toTerminal;       // standard output is a terminal
        term::Charset charset; // the locale's
        // Where the output goes: standard output (WriteData), or elsewhere in a test.
        void (*write)(std::string_view data) = WriteData;
    };
    explicit CheckedRows(const Settings& settings) : settings_(settings) {}
    ~CheckedRows() { Flush(); }
    CheckedRows(const CheckedRows&) = delete;
    CheckedRows& operator=(const CheckedRows&) = delete;

    // Begins the output with the list's header (its fields as read).
    void Begin(const std::vector<std::string_view>& header);
    void Row(const std::vector<std::string_view>& fields, const ZipAnswer& answer);
    // Ends the output (json: the closing bracket) and writes what is gathered.
    void End();
    bool OutputFailed() const { return DataWriteError() != 0; }

private:
    // The separator before a value, and in json its key.
    void BeginValue(std::string_view key);
    void EndLine();
    // A field of the list (header or row) under key.
    void AppendField(std::string_view key, std::string_view field);
    // text as the format writes a value: quoted (csv), escaped (tsv), a string (json).
    void AppendText(std::string_view text);
    void Flush();

    Settings settings_;
    std::size_t width_ = 0;        // the header's number of fields
    std::vector<std::string> keys_;  // json: the keys of the list's fields
    bool anyRow_ = false;
    bool firstField_ = true;
    std::string out_;
    std::string shown_;
};

}  // namespace qrvn::quick
