#pragma once
// The import files QRVN1.DAT to QRVN5.DAT and the reading of their lines.
//
// Line rules: a line ends at a carriage return that does not directly follow a line
// feed in that line; a line feed right after that carriage return belongs to the line
// end. Every other line feed, and a carriage return right after a line feed, are
// ordinary characters of the line. A NUL is dropped wherever it stands, so NULs alone
// make no line. The last line may lack its carriage return. Lines may be of any length.

#include <cstddef>
#include <string>
#include <vector>

namespace qrvn {

inline constexpr int ImportFileCount = 5;

// "QRVN" followed by number (1 to ImportFileCount) and ".DAT", without a folder: the
// generator finds it in the installation's data folder, or in the current folder when it
// runs from a ready folder (site/layout.h).
std::string ImportFileName(int number);

class ImportLineReader {
public:
    // Opens fileName for reading. Throws RunError("File not found") when it does not
    // exist, RunError with the system's reason when it cannot be opened otherwise, each
    // at fileName (RunError::Place).
    explicit ImportLineReader(const std::string& fileName);
    ~ImportLineReader();
    ImportLineReader(const ImportLineReader&) = delete;
    ImportLineReader& operator=(const ImportLineReader&) = delete;

    // True when no character of a further line is left.
    bool AtEnd();
    // Replaces line with the next line, without its end (line's room is reused). At the
    // end it gives the empty line. A read failure throws RunError with the system's
    // reason.
    void ReadLine(std::string& line);

private:
    // The next byte without taking it, or -1 at the end of the file.
    int Peek();
    // Drops NULs, and the line feed that belongs to the previous line's end.
    void SkipToLineStart();

    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool lineEndMayTakeLineFeed_ = false;
};

}  // namespace qrvn
