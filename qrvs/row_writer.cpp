/*
 * Chooses the row writer for an output format and holds helpers the writers share: a field cut
 * from a fixed-width record, text quoted or made showable, and writes to standard output whose
 * first failure is kept for DataWriteError.
 */
#include "qrvs/row_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "qrvs/delimited_rows.h"
#include "qrvs/json_rows.h"
#include "qrvs/text_rows.h"

namespace qrvn::quick {

std::unique_ptr<RowWriter> MakeRowWriter(Format format, term::TextScreen& screen, const std::string& searchLine,
                                         bool headerRow) {
    switch (format) {
    case Format::Text: return std::make_unique<TextRows>(screen, searchLine);
    case Format::Csv: return std::make_unique<DelimitedRows>(DelimitedRows::Csv, headerRow);
    case Format::Tsv: return std::make_unique<DelimitedRows>(DelimitedRows::Tsv, headerRow);
    case Format::Json: return std::make_unique<JsonRows>();
    }
    // A Format value outside the four cases gives nullptr.
    return nullptr;
}

std::string_view FieldValue(const ZipCodeRecord& record, ZipField field) {
    const FieldPlace place = PlaceOf(field);
    // The field is its fixed slice of the record's bytes with trailing blanks cut: the slice "AR
    // " gives "AR", and an all-blank slice has no non-blank, so npos yields an empty view.
    std::string_view value = std::string_view(record.Bytes()).substr(place.offset, place.width);
    const std::size_t last = value.find_last_not_of(' ');
    return value.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

void AppendShowable(std::string& shown, std::string_view value, term::Charset charset) {
    // Most values are plain ASCII, which ShowableText gives back as it is.
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) { return c >= ' ' && c < 0x7F; });
    if (plain) {
        shown += value;
    } else {
        shown += term::ShowableText(value, charset);
    }
}

void AppendQuoted(std::string& line, std::string_view value) {
    line += '"';
    for (const char c : value) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

namespace {

// The error number of the first write of data that failed; 0 while none has.
int firstDataWriteError = 0;

}  // namespace

void WriteData(std::string_view data) {
    // errno is cleared so an earlier value is not blamed on this write; once a failure is kept,
    // later ones are ignored, and EIO is kept where fwrite set no errno.
    errno = 0;
    if (std::fwrite(data.data(), 1, data.size(), stdout) == data.size() || firstDataWriteError != 0) return;
    firstDataWriteError = errno != 0 ? errno : EIO;
}

int DataWriteError() { return firstDataWriteError; }

}  // namespace qrvn::quick
