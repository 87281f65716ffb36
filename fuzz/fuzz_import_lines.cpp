// Fuzzes the reading of an import file: the input is the file's bytes. Every line the
// line reader gives goes through ParseImportLine, as the generator does.
//
// Checks the line rules (import_file.h) against the input: with its NULs dropped the
// input must be exactly the lines read, each but the last followed by a carriage
// return and, when one follows, the line feed that belongs to it (the last line may end
// there or lack its carriage return). A line never holds a NUL, nor a carriage return
// that does not directly follow a line feed. ParseImportLine may fail only with its
// own run errors and always leaves a record of full length.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/scratch_file.h"
#include "qrvngen/import_file.h"
#include "qrvngen/import_format.h"
#include "qrvngen/run_error.h"
#include "store/zip_table.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

// The input without its NULs, which the reader drops wherever they stand.
std::string WithoutNuls(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) text.push_back(static_cast<char>(data[i]));
    }
    return text;
}

void CheckLineCharacters(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        Require(line[i] != '\0');
        if (line[i] == '\r') Require(i > 0 && line[i - 1] == '\n');
    }
}

// Takes line and its line end off the front of rest.
void ConsumeLine(std::string_view& rest, const std::string& line) {
    Require(rest.starts_with(line));
    rest.remove_prefix(line.size());
    if (rest.empty()) return;
    Require(rest.front() == '\r');
    rest.remove_prefix(1);
    if (rest.starts_with('\n')) rest.remove_prefix(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = qrvn::fuzz::ScratchPath(qrvn::ImportFileName(1));
    qrvn::fuzz::WriteScratchFile(path, data, size);

    const std::string text = WithoutNuls(data, size);
    std::string_view rest = text;
    qrvn::ImportLineReader reader(path);
    qrvn::ZipCodeRecord record;
    std::string line;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        CheckLineCharacters(line);
        ConsumeLine(rest, line);
        try {
            qrvn::ParseImportLine(line, record);
        } catch (const qrvn::RunError&) {
            // "Illegal function call" or "Subscript out of range": the run would end here.
        }
        Require(record.Bytes().size() == qrvn::ZipRecordLength);
    }
    Require(rest.empty());
    return 0;
}
