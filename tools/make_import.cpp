// qrvn-make-import SOURCE OUTPUT_DIR
//
// Turns a text of ZIP|ST|CITY|AC lines (CR LF or LF line ends) into the five import
// files QRVN1.DAT to QRVN5.DAT in OUTPUT_DIR: the lines in their order, split into five
// parts of nearly equal line count, each line scrambled as qrvngen/import_offset.h says and
// ended by CR LF. The same text always gives the same bytes.
//
// A character that an import file cannot carry (a control character, or one whose
// stored form would be a kept character, NUL, or fall outside 0..255) is refused with a
// message naming its line and exit status 1; nothing is written then.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "qrvngen/import_file.h"
#include "tools/import_scramble.h"

namespace {

// Reads the next line of the source without its end (LF, or CR LF); false at the end.
bool ReadSourceLine(std::istream& source, std::string& line) {
    if (!std::getline(source, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Scrambles line in place; on a character that cannot be carried, says so and fails.
bool ScrambleLine(std::string& line, std::int64_t lineNumber, const std::string& sourceName) {
    const std::optional<std::size_t> refused = qrvn::ScrambleImportLine(line);
    if (!refused) return true;
    std::cerr << sourceName << ": line " << lineNumber << ", column " << *refused + 1 << ": character code "
              << static_cast<int>(static_cast<unsigned char>(line[*refused]))
              << " cannot be carried in an import file" << std::endl;
    return false;
}

// Checks every line of the source; the number of lines, or none after a refusal.
std::optional<std::int64_t> CheckSource(const std::string& sourceName) {
    std::ifstream source(sourceName, std::ios::binary);
    std::string line;
    std::int64_t lines = 0;
    while (ReadSourceLine(source, line)) {
        if (!ScrambleLine(line, ++lines, sourceName)) return std::nullopt;
    }
    return lines;
}

bool WriteImportFiles(const std::string& sourceName, std::int64_t lineCount, const std::filesystem::path& outputDir) {
    std::ifstream source(sourceName, std::ios::binary);
    std::string line;
    std::int64_t lineNumber = 0;
    for (int part = 1; part <= qrvn::ImportFileCount; ++part) {
        const std::filesystem::path fileName = outputDir / qrvn::ImportFileName(part);
        std::ofstream importFile(fileName, std::ios::binary | std::ios::trunc);
        const std::int64_t partEnd = lineCount * part / qrvn::ImportFileCount;
        while (lineNumber < partEnd && ReadSourceLine(source, line)) {
            if (!ScrambleLine(line, ++lineNumber, sourceName)) return false;  // the source changed meanwhile
            importFile << line << "\r\n";
        }
        if (!importFile.flush()) {
            std::cerr << fileName.string() << ": cannot be written" << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qrvn-make-import SOURCE_TEXT OUTPUT_DIR" << std::endl;
        return 1;
    }
    const std::string sourceName = argv[1];
    if (!std::ifstream(sourceName, std::ios::binary)) {
        std::cerr << sourceName << ": cannot be read" << std::endl;
        return 1;
    }
    const std::optional<std::int64_t> lineCount = CheckSource(sourceName);
    if (!lineCount) return 1;
    return WriteImportFiles(sourceName, *lineCount, argv[2]) ? 0 : 1;
}
