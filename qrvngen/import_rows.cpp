#include "qrvngen/import_rows.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "qrvngen/import_file.h"
#include "qrvngen/import_format.h"
#include "qrvngen/run_error.h"
#include "site/layout.h"
#include "term/text_edge.h"

namespace qrvn {

namespace {

// No field of the table may hold a control character (it would act on the terminals
// and printers the row is shown on): a line that would store one stops the run before
// its row is inserted.
void RefuseControlCharacters(const ZipCodeRecord& record, const std::string& file, std::int64_t line) {
    const std::string& bytes = record.Bytes();
    const auto found = std::find_if(bytes.begin(), bytes.end(),
                                    [](char c) { return term::IsControlCharacter(static_cast<unsigned char>(c)); });
    if (found != bytes.end()) throw RunError::ControlCharacterIn(file, line, static_cast<unsigned char>(*found));
}

}  // namespace

std::string ImportFilePath(int number) {
    return (site::ThisInstallation().ImportFolder() / ImportFileName(number)).string();
}

bool ReadImportFiles(ImportVisitor& visitor) {
    ZipCodeRecord record;
    std::string line;
    std::optional<ImportLineReader> importFile;
    for (int number = 1; number <= ImportFileCount; ++number) {
        visitor.StartFile(number);
        const std::string path = ImportFilePath(number);
        importFile.reset();
        importFile.emplace(path);
        try {
            for (std::int64_t lineNumber = 1; !importFile->AtEnd(); ++lineNumber) {
                visitor.BeforeLine();
                importFile->ReadLine(line);
                ParseImportLine(line, record);
                RefuseControlCharacters(record, path, lineNumber);
                if (!visitor.Row(record)) return false;
            }
        } catch (const RunError& failure) {
            // A line that cannot be read or parsed: said with the file it is in.
            if (!failure.Place().empty()) throw;
            throw failure.At(path);
        }
    }
    return true;
}

std::vector<std::string> ImportRecords() {
    class Collect final : public ImportVisitor {
    public:
        void StartFile(int) override {}
        void BeforeLine() override {}
        bool Row(const ZipCodeRecord& record) override {
            records.push_back(record.Bytes());
            return true;
        }
        std::vector<std::string> records;
    } collect;
    ReadImportFiles(collect);
    return std::move(collect.records);
}

}  // namespace qrvn
