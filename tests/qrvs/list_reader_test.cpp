/*
 * Tests ListReader by writing bytes to a temporary file and reading it through the descriptor
 * until Next returns false, keeping each record's fields and the line it starts on, and whether a
 * leading byte order mark was dropped. The cases cover quoted fields, CRLF and bare CR, empty
 * lines, stray and unclosed quotes, a mark at the very start only, records larger than one read,
 * the record length limit and a descriptor that cannot be read. Failures come back as thrown
 * ListError values carrying a code and a message.
 */
#include "qrvs/list_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace qrvn::quick {
namespace {

using Records = std::vector<std::vector<std::string>>;

// A file holding bytes, open for reading at its start.
class ListFile {
public:
    explicit ListFile(const std::string& bytes) : file_(std::tmpfile(), &std::fclose) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file_.get());
        // The flush moves the stdio buffer into the file before the reader uses the raw
        // descriptor; the seek then rewinds the offset the write left at the end, so reading
        // starts at byte 0.
        std::fflush(file_.get());
        lseek(Fd(), 0, SEEK_SET);
    }
    int Fd() const { return fileno(file_.get()); }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

struct Read {
    Records records;
    std::vector<std::size_t> lines;
    bool byteOrderMark = false;
};

// The fields of each record are copied into owned strings at once, and Line gives the line the
// record starts on, so a quoted line break shows as a gap in the line numbers.
Read ReadAll(const std::string& bytes, std::size_t limit = ListReader::DefaultRecordLimit) {
    const ListFile file(bytes);
    ListReader reader(file.Fd(), limit);
    Read read;
    while (reader.Next()) {
        read.records.emplace_back(reader.Fields().begin(), reader.Fields().end());
        read.lines.push_back(reader.Line());
    }
    read.byteOrderMark = reader.HadByteOrderMark();
    return read;
}

TEST(ListReader, SplitsRecordsAndFieldsAsRfc4180AndSpreadsheetsWriteThem) {
    struct Case {
        std::string bytes;
        Records records;
        std::vector<std::size_t> lines;
    };
    const Case cases[] = {
        {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"a,\"b,c\"\r\nd", {{"a", "b,c"}, {"d"}}, {1, 2}},
        {"\"a\"\"b\",\"\"\n", {{"a\"b", ""}}, {1}},
        {"\"line\nbreak\",x\r\ny\n", {{"line\nbreak", "x"}, {"y"}}, {1, 3}},
        // Empty lines are no records; blanks are.
        {"\n\r\n a \n\n", {{" a "}}, {3}},
        {",\n", {{"", ""}}, {1}},
        // A carriage return not before a line feed is text.
        {"a\rb\nc\r", {{"a\rb"}, {"c\r"}}, {1, 2}},
        // Stray quotes are read, not refused; an open quote ends at the end.
        {"ab\"c,\"d\"e\n\"open\nend", {{"ab\"c", "de"}, {"open\nend"}}, {1, 2}},
        {"", {}, {}},
        {"\r\n", {}, {}},
    };
    for (const Case& c : cases) {
        const Read read = ReadAll(c.bytes);
        EXPECT_EQ(read.records, c.records) << c.bytes;
        EXPECT_EQ(read.lines, c.lines) << c.bytes;
        EXPECT_FALSE(read.byteOrderMark) << c.bytes;
    }
}

TEST(ListReader, LeavesOutAByteOrderMarkAtTheStartOnly) {
    // The second mark comes after the start, so it stays in the field.
    Read read = ReadAll("\xEF\xBB\xBFzip\n\xEF\xBB\xBFx\n");
    EXPECT_TRUE(read.byteOrderMark);
    EXPECT_EQ(read.records, (Records{{"zip"}, {"\xEF\xBB\xBFx"}}));
    // Two of the mark's three bytes are no mark: they are read back as an ordinary field.
    read = ReadAll("\xEF\xBB");
    EXPECT_FALSE(read.byteOrderMark);
    EXPECT_EQ(read.records, (Records{{"\xEF\xBB"}}));
}

// Records longer than a read, and than the buffer, come whole.
TEST(ListReader, ReadsRecordsAcrossReadsAndRefusesOneOverTheLimit) {
    // 3 << 20 is 3 MiB, larger than the 1 MiB limit used below.
    const std::string big(3 << 20, 'x');
    const Read read = ReadAll("a\n\"" + big + "\",b\nc\n");
    EXPECT_EQ(read.records, (Records{{"a"}, {big, "b"}, {"c"}}));

    const ListFile file("a\n" + big + "\n");
    ListReader reader(file.Fd(), std::size_t{1} << 20);
    ASSERT_TRUE(reader.Next());
    try {
        reader.Next();
        FAIL() << "a record over the limit was read";
    } catch (const ListError& error) {
        EXPECT_EQ(error.Code(), ListErrorCode::RecordTooLong);
        EXPECT_STREQ(error.what(), "line 2: a row longer than 1 MB");
    }
}

TEST(ListReader, AnUnreadableInputIsAReadFailure) {
    // Descriptor -1 makes the read fail, and the message is the system's error text.
    ListReader reader(-1);
    try {
        reader.Next();
        FAIL() << "nothing to read was read";
    } catch (const ListError& error) {
        EXPECT_EQ(error.Code(), ListErrorCode::ReadFailed);
        EXPECT_STREQ(error.what(), "Bad file descriptor");
    }
}

}  // namespace
}  // namespace qrvn::quick
