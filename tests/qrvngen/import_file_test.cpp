/*
 * Checks how ImportLineReader splits a file into lines, the error it raises for a missing file,
 * and how ImportFileName numbers the files. LinesOf writes the given bytes to QRVN1.DAT in a fresh
 * scratch folder and reads lines until AtEnd, so every case runs the reader on a real file. The
 * cases pin down how CR, LF and NUL bytes end, join or vanish from lines, including where a line
 * end falls at the edge between two reads.
 */
#include "qrvngen/import_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "qrvngen/run_error.h"
#include "tests/support/support.h"

namespace qrvn {
namespace {

using namespace std::string_literals;
using testing::ScratchDir;

std::vector<std::string> LinesOf(const std::string& bytes) {
    ScratchDir dir;
    const std::string fileName = (dir / "QRVN1.DAT").string();
    std::ofstream(fileName, std::ios::binary) << bytes;
    ImportLineReader reader(fileName);
    std::vector<std::string> lines;
    // AtEnd is checked before each ReadLine, so an empty file, or one holding only NULs, gives no
    // line at all.
    while (!reader.AtEnd()) {
        lines.emplace_back();
        reader.ReadLine(lines.back());
    }
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(ImportLineReader, SplitsLinesByTheLineRules) {
    // In the boundary cases, the 65535- and 65534-byte prefixes place the following CR, LF or NUL
    // at the 65536th byte, which is where the case names put the edge between two reads.
    const std::string block(70000, 'x');  // longer than one read of the reader
    // Literals holding NULs carry the s suffix so that the std::string keeps every byte; a plain
    // literal would stop at the first NUL.
    const std::vector<LineCase> cases = {
        {"CR LF ends lines", "a\r\nb\r\n", {"a", "b"}},
        {"a CR alone ends a line", "a\rb\r", {"a", "b"}},
        {"the last line may lack its CR", "a\r\nb", {"a", "b"}},
        {"an LF alone is part of the line", "a\nb\r\n", {"a\nb"}},
        {"a CR right after an LF is part of the line", "a\n\rb\r\nc", {"a\n\rb", "c"}},
        {"an LF at the start of a line is part of it", "a\r\r\n\nb\r", {"a", "", "\nb"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"NULs are dropped anywhere", "\0a\0b\0\r\0\nc\0"s, {"ab", "c"}},
        {"NULs alone make no line", "a\r\n\0\0"s, {"a"}},
        {"an empty file has no line", "", {}},
        {"lines of any length", block + "\r\n" + block + block + "\r\ny", {block, block + block, "y"}},
        {"a line end across two reads", std::string(65535, 'z') + "\r\nq", {std::string(65535, 'z'), "q"}},
        {"an LF ending one read keeps the CR starting the next", std::string(65535, 'z') + "\n\rq\r",
         {std::string(65535, 'z') + "\n\rq"}},
        {"a NUL between LF and CR at the end of a read", std::string(65534, 'z') + "\n\0\rq"s,
         {std::string(65534, 'z') + "\n\rq"}},
        {"a NUL ending one read before a CR", std::string(65535, 'z') + "\0\r\nq"s, {std::string(65535, 'z'), "q"}},
    };
    for (const LineCase& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.name;
}

TEST(ImportLineReader, AMissingFileIsNotFound) {
    ScratchDir dir;
    try {
        ImportLineReader reader((dir / "QRVN1.DAT").string());
        FAIL() << "opened a missing file";
    } catch (const RunError& error) {
        // The reader fails in its constructor, so FAIL is reached only if a missing file opens.
        EXPECT_STREQ(error.what(), "File not found");
    }
}

TEST(ImportFileName, NamesTheFiveFilesInTheCurrentDirectory) {
    EXPECT_EQ(ImportFileName(1), "QRVN1.DAT");
    // ImportFileCount names the last file, QRVN5.DAT, which makes the count five.
    EXPECT_EQ(ImportFileName(ImportFileCount), "QRVN5.DAT");
}

}  // namespace
}  // namespace qrvn
