#pragma once
// An address list read as CSV (RFC 4180), one record at a time, so that a file of any
// length takes memory for one record only:
//
//     ListReader reader(fd);
//     while (reader.Next()) Use(reader.Fields());
//
// How a record is read:
//   - Fields are separated by commas; a record ends at a line feed, or a carriage return
//     and a line feed, outside double quotes, or at the end of the input.
//   - A field that begins with a double quote runs to the next double quote that is not
//     doubled: commas and line ends inside are text, and a doubled quote is one quote.
//   - A byte-order mark (EF BB BF) at the start of the input is no part of the first
//     field (HadByteOrderMark tells whether there was one).
//   - The bytes of each field are given as they are: which character set they are in is
//     the caller's to judge (UTF-8, or Latin-1 where they are not UTF-8).
//
// Choices made where the format leaves them open:
//   - An empty line (nothing between two line ends) is no record: it is skipped.
//   - A double quote inside a field that did not begin with one is a character of it
//     (ab"c), and the text after a closing quote up to the next comma belongs to the
//     field ("ab"c gives abc): what spreadsheets write by mistake is read, not refused.
//   - A quote left open at the end of the input ends its field there.
//   - A carriage return elsewhere than before a line feed is a character of its field.
//
// Failures (ListError, with the line on which the record began):
//   a record longer than the limit (recordLimit bytes) .. ListErrorCode::RecordTooLong,
//     "line N: a row longer than LIMIT MB" (a quote left open in a large file runs on
//     to its end; the limit keeps memory bounded)
//   the input cannot be read ........................... ListErrorCode::ReadFailed, the
//     system's message

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qrvn::quick {

enum class ListErrorCode {
    RecordTooLong,  // below
    ReadFailed,     // below
    NoZipColumn,    // list_columns.h
    NoSuchColumn,   // list_columns.h
};

// A list that cannot be checked: a code to branch on and, as what(), the message.

class ListError : public std::runtime_error {
public:
    ListError(ListErrorCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ListErrorCode Code() const { return code_; }

private:
    ListErrorCode code_;
};

class ListReader {
public:
    static constexpr std::size_t DefaultRecordLimit = std::size_t{32} << 20;

    // Reads from fd, which stays the caller's to close.
    explicit ListReader(int fd, std::size_t recordLimit = DefaultRecordLimit);
    ListReader(const ListReader&) = delete;
    ListReader& operator=(const ListReader&) = delete;

    // Reads the next record; false at the end of the input. Throws ListError.
    bool Next();
    // The fields of the record read last, valid until the next call of Next.
    const std::vector<std::string_view>& Fields() const { return fields_; }
    // The line (counted from 1) on which the record read last began.
    std::size_t Line() const { return recordLine_; }
    bool HadByteOrderMark() const { return byteOrderMark_; }

private:
    // Where a field's text lies: in the input buffer, or in unquoted_ (a quoted field
    // whose doubled quotes were made single).
    struct Span {
        bool unquoted;
        std::size_t offset;
        std::size_t size;
    };

    // Parses the record that starts at start_; false when the buffer ends before it does
    // (and more input may follow).
    bool ParseRecord();
    // Reads more input after what the buffer holds, first moving the record begun to the
    // buffer's front; at the end of the input sets atEnd_.
    void Fill();

    int fd_;
    std::size_t recordLimit_;
    std::string buffer_;
    std::size_t start_ = 0;  // where the next record begins in buffer_
    std::size_t end_ = 0;    // the end of the input read into buffer_
    bool atEnd_ = false;     // no more input after end_
    bool begun_ = false;     // the start of the input (and its byte-order mark) looked at
    bool byteOrderMark_ = false;
    std::size_t line_ = 1;  // the line on which start_ stands
    std::size_t recordLine_ = 0;
    std::string unquoted_;
    std::vector<Span> spans_;
    std::vector<std::string_view> fields_;
};

}  // namespace qrvn::quick
