/*
 * Builds the generator tests' inputs and reads their results back. WriteImportFile scrambles each
 * plain row with ScrambleImportLine and writes it ended by CR LF; WriteImportFiles numbers the
 * files from QRVN1.DAT. RecordsInOrder opens the zip table under one fixed handle, walks it in the
 * order of the named index and closes every table whether it succeeds or throws. SetIndexFailure
 * turns a StoreError from that walk into its message.
 */
#include "tests/qrvngen/gen_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "store/store.h"
#include "store/zip_table.h"
#include "tools/import_scramble.h"

namespace qrvn::testing {

namespace {

// One handle is enough because each RecordsInOrder call ends with CloseAll.
constexpr TableHandle ReadHandle = 1;

}  // namespace

void WriteImportFile(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // The line is taken by value because ScrambleImportLine rewrites it in place. A true result
    // stops the writing, leaving the lines already written in the file.
    for (std::string line : lines) {
        if (ScrambleImportLine(line)) throw std::invalid_argument("cannot be carried: " + line);
        out << line << "\r\n";
    }
}

void WriteImportFiles(const std::filesystem::path& dir, const std::vector<std::vector<std::string>>& files) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        WriteImportFile(dir / ("QRVN" + std::to_string(i + 1) + ".DAT"), files[i]);
    }
}

std::vector<std::string> RecordsInOrder(const std::filesystem::path& database, const std::string& index) {
    std::vector<std::string> records;
    OpenTable(database.string(), ZipTableName, ReadHandle, ZipTableDescriptor());
    try {
        if (!index.empty()) SetIndex(ReadHandle, index);
        std::string record(ZipRecordLength, ' ');
        for (MoveFirst(ReadHandle); !AtEnd(ReadHandle); MoveNext(ReadHandle)) {
            ReadRecord(ReadHandle, record);
            records.push_back(record);
        }
    } catch (...) {
        CloseAll();
        throw;
    }
    CloseAll();
    return records;
}

std::string SetIndexFailure(const std::filesystem::path& database, const std::string& index) {
    try {
        RecordsInOrder(database, index);
    } catch (const StoreError& error) {
        return error.what();
    }
    // The empty text means the walk succeeded. Exceptions other than StoreError pass through.
    return "";
}

std::vector<std::string> NumberedRows(int from, int count) {
    std::vector<std::string> rows;
    for (int i = from; i < from + count; ++i) {
        // For example, NumberedRows(4, 2) gives "10004|MI|CITY 4|269" and "10005|MI|CITY 5|269".
        rows.push_back(std::to_string(10000 + i) + "|MI|CITY " + std::to_string(i) + "|269");
    }
    return rows;
}

std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qrvn::testing
