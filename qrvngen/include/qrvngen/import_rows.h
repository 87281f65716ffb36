#pragma once
// The rows of the import files QRVN1.DAT to QRVN5.DAT, read in file and line order, each
// line parsed (import_format.h) and checked: a line that would store a control character
// in a column stops the reading before its row is given (RunError::ControlCharacterIn).
// Installed, the files are in the installation's data folder; run from a ready folder,
// in the current folder (site/layout.h).

#include <string>
#include <vector>

#include "store/zip_table.h"

namespace qrvn {

// What a reader of the import files is told as it goes.
class ImportVisitor {
public:
    virtual ~ImportVisitor() = default;
    // Before the import file number (1 to 5) is opened.
    virtual void StartFile(int number) = 0;
    // Before each line is read.
    virtual void BeforeLine() = 0;
    // The row of the line just read; false stops the reading.
    virtual bool Row(const ZipCodeRecord& record) = 0;
};

// The path of import file number.
std::string ImportFilePath(int number);

// Reads every line of the import files in order, telling visitor; false when it stopped
// the reading. Throws RunError as ImportLineReader and ParseImportLine do, each at the
// import file (RunError::Place), and for a control character.
bool ReadImportFiles(ImportVisitor& visitor);

// Every row of the import files, in order, as 40-character records.
std::vector<std::string> ImportRecords();

}  // namespace qrvn
