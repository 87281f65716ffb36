// Fuzzes NextField with any text, starting position and set of delimiters, and the
// split that ParseImportLine makes with it (field after field until the first empty one).
//
// Checks the contract of import_format.h: a field is the text from the starting
// position on; a non-empty field that stops before the end of the text stops at a
// delimiter, and the position moves to the character after it (after the end of the
// text otherwise); an empty field leaves the position alone; past the field's leading
// run of blanks, tabs and NULs no delimiter is taken, and a field of that run alone
// stands before a delimiter. The split ends within one field per character.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qrvngen/import_format.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}


void CheckField(const std::string& text, const std::string& delimiters, qrvn::TextPosition before,
                qrvn::TextPosition after, const std::string& field) {
    const qrvn::TextPosition length = static_cast<qrvn::TextPosition>(text.size());
    if (field.empty()) {
        Require(after == before);
        return;
    }
    const qrvn::TextPosition start = std::max<qrvn::TextPosition>(before, 1);
    const std::size_t from = static_cast<std::size_t>(start - 1);
    Require(text.compare(from, field.size(), field) == 0);
    const std::size_t stop = from + field.size();
    if (stop < text.size()) {
        Require(delimiters.find(text[stop]) != std::string::npos);
        Require(after == static_cast<qrvn::TextPosition>(stop) + 2);
    } else {
        Require(after == length + 1);
    }
    const std::size_t body = field.find_first_not_of(std::string(" \t\0", 3));
    if (body == std::string::npos) {
        Require(stop < text.size());
    } else {
        Require(field.find_first_of(delimiters, body) == std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const qrvn::TextPosition firstPosition = input.ConsumeIntegral<std::int16_t>();
    const std::string delimiters = input.ConsumeRandomLengthString(10);
    const std::string text = input.ConsumeRemainingBytesAsString();

    qrvn::TextPosition position = firstPosition;
    for (std::size_t fields = 0;; ++fields) {
        Require(fields <= text.size() + 1);
        const qrvn::TextPosition before = position;
        const std::string field(qrvn::NextField(position, text, delimiters));
        CheckField(text, delimiters, before, position, field);
        if (field.empty()) break;
    }
    return 0;
}
