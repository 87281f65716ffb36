// Fuzzes the address list reader of qrvs --check with any bytes as the list, and the
// writer that gives each row back with its answer.
//
// Checks: the reader ends, with records or its own ListError (a record over the limit)
// and nothing else; and the list as --check writes it (csv, tsv's escapes aside) reads
// back as the same rows: as many, each with the fields read, filled to the header's
// width, and the four answer fields after them. AddressSanitizer finds the leaks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "fuzz/scratch_file.h"
#include "qrvs/checked_rows.h"
#include "qrvs/list_reader.h"

namespace {

using qrvn::quick::CheckedRows;
using qrvn::quick::ListError;
using qrvn::quick::ListReader;

// Records short enough to be many in one input, long enough to cross the reader's
// buffer now and then.
constexpr std::size_t RecordLimit = 1 << 20;

void Require(bool holds) {
    if (!holds) std::abort();
}

std::string written;
void Keep(std::string_view data) { written.append(data); }

// The records of the file at path; false when the reader refused it (ListError).
bool ReadAll(const std::string& path, std::vector<std::vector<std::string>>& records, bool& byteOrderMark) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Require(fd >= 0);
    bool read = true;
    try {
        ListReader reader(fd, RecordLimit);
        while (reader.Next()) {
            Require(!reader.Fields().empty());
            records.emplace_back(reader.Fields().begin(), reader.Fields().end());
        }
        byteOrderMark = reader.HadByteOrderMark();
    } catch (const ListError&) {
        read = false;
    }
    close(fd);
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = qrvn::fuzz::ScratchPath("list.csv");
    qrvn::fuzz::WriteScratchFile(path, data, size);
    std::vector<std::vector<std::string>> records;
    bool byteOrderMark = false;
    if (!ReadAll(path, records, byteOrderMark) || records.empty()) return 0;

    written.clear();
    const qrvn::quick::HeldRow held{"49085", "MI", "SAINT JOSEPH", "269", "MI", "SAINT JOSEPH"};
    {
        CheckedRows out({qrvn::quick::Format::Csv, true, byteOrderMark, false, qrvn::term::Charset::Utf8, Keep});
        const std::vector<std::string_view> header(records[0].begin(), records[0].end());
        out.Begin(header);
        for (std::size_t i = 1; i < records.size(); ++i) {
            const std::vector<std::string_view> fields(records[i].begin(), records[i].end());
            out.Row(fields, {i % 2 == 0 ? qrvn::quick::ZipStatus::Ok : qrvn::quick::ZipStatus::BadZip,
                             i % 2 == 0 ? &held : nullptr});
        }
        out.End();
    }
    const std::string again = qrvn::fuzz::ScratchPath("checked.csv");
    qrvn::fuzz::WriteScratchFile(again, reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
    std::vector<std::vector<std::string>> reread;
    bool rereadMark = false;
    if (!ReadAll(again, reread, rereadMark)) return 0;  // grown past the limit by its quotes
    Require(rereadMark == byteOrderMark);
    Require(reread.size() == records.size());
    const std::size_t width = records[0].size();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t fields = i == 0 ? width : std::max(width, records[i].size());
        Require(reread[i].size() == fields + 4);
        for (std::size_t field = 0; field < fields; ++field) {
            Require(reread[i][field] == (field < records[i].size() ? records[i][field] : std::string()));
        }
    }
    return 0;
}
