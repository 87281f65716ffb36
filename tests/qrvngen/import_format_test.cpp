/*
 * Tests the reading of import lines: NextField takes one field from a 1-based position and moves
 * the position on, UnscrambleLine reverses the per-character shift, and ParseImportLine
 * unscrambles a stored line and fills a zip code record from its first four fields. Inputs go
 * through the real scrambling tool in Scrambled. Expected records are built through
 * ZipCodeRecord::Set in Record, so no case hard-codes the shift or the padding. Out-of-range input
 * surfaces as RunError with a fixed message.
 */
#include "qrvngen/import_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qrvngen/import_offset.h"
#include "qrvngen/run_error.h"
#include "tools/import_scramble.h"

namespace qrvn {
namespace {

using namespace std::string_literals;

// ScrambleImportLine rewrites text in place and returns no value when it accepts the line; a
// refusal fails the calling test and prints the input.
std::string Scrambled(std::string text) {
    EXPECT_FALSE(ScrambleImportLine(text).has_value()) << text;
    return text;
}

std::string Record(const std::string& zip, const std::string& state, const std::string& city,
                   const std::string& areaCode) {
    ZipCodeRecord record;
    record.Set(ZipField::ZipCode, zip);
    record.Set(ZipField::State, state);
    record.Set(ZipField::City, city);
    record.Set(ZipField::AreaCode, areaCode);
    return record.Bytes();
}

// Positions are 1-based. A field ended by a bar leaves the position just past the bar, so 12345
// taken from 1 moves it to 7. A field ended by the text leaves it at the length plus one.
struct NextFieldCase {
    const char* name;
    std::string text;
    TextPosition start;
    std::string field;
    TextPosition after;  // the position after the call
};

TEST(NextField, TakesOneFieldAndAdvances) {
    // An empty result leaves the position where it was, so "a||b" at 3 stays at 3. ParseImportLine
    // stops a line at such a field.
    const std::vector<NextFieldCase> cases = {
        {"first field", "12345|MI", 1, "12345", 7},
        {"last field ends with the text", "12345|MI", 7, "MI", 9},
        {"position below 1 counts as 1", "ab|c", -3, "ab", 4},
        {"leading blanks are part of the field", "|  X|", 2, "  X", 6},
        {"leading tabs and NULs too", "\t\0X|"s, 1, "\t\0X"s, 5},
        {"blanks before a bar are a field", "a|   |b", 3, "   ", 7},
        {"blanks inside are kept", "SAINT JOSEPH|269", 1, "SAINT JOSEPH", 14},
        {"blanks at the end make no field", "a|   ", 3, "", 3},
        {"a bar at the start gives an empty field", "a||b", 3, "", 3},
        {"position beyond the end", "ab", 3, "", 3},
        {"empty text", "", 1, "", 1},
    };
    for (const NextFieldCase& c : cases) {
        TextPosition position = c.start;
        EXPECT_EQ(NextField(position, c.text, "|"), c.field) << c.name;
        EXPECT_EQ(position, c.after) << c.name;
    }
}

TEST(NextField, StopsAtAnyCharacterOfTheDelimiterSet) {
    TextPosition position = 1;
    const std::string text = "a,b;c";
    EXPECT_EQ(NextField(position, text, ",;"), "a");
    EXPECT_EQ(NextField(position, text, ",;"), "b");
    EXPECT_EQ(NextField(position, text, ",;"), "c");
    EXPECT_EQ(NextField(position, text, ",;"), "");
}

TEST(UnscrambleLine, MovesAllButTheKeptCharactersByTheOffset) {
    const std::string stored = "\x80\xB0 |\n\r\xFF"s;
    std::string text;
    UnscrambleLine(stored, text);
    ASSERT_EQ(text.size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(stored[i]);
        const int expected = IsKeptImportCharacter(c) ? c : c + ImportOffset;
        EXPECT_EQ(static_cast<unsigned char>(text[i]), expected) << "character " << i;
    }
}

TEST(UnscrambleLine, UndoesTheToolForEveryPrintableCharacter) {
    std::string printable;
    for (int c = 32; c < 127; ++c) printable.push_back(static_cast<char>(c));
    // The buffer is longer than the result, so the equality proves UnscrambleLine replaces the
    // whole output instead of overwriting a prefix.
    std::string text(200, '?');  // an earlier, longer line
    UnscrambleLine(Scrambled(printable), text);
    EXPECT_EQ(text, printable);
}

TEST(UnscrambleLine, RefusesACodeMovedOutOfRange) {
    // With the offset below zero every stored character under 128 that is not kept
    // leaves the range; so an unscrambled text cannot pass for an import file.
    for (const std::string& stored : {"A"s, "12345|MI"s, "\x7F"s, "\t"s}) {
        try {
            std::string text;
            UnscrambleLine(stored, text);
            ADD_FAILURE() << "accepted " << stored;
        } catch (const RunError& error) {
            EXPECT_STREQ(error.what(), "Illegal function call");
        }
    }
}

struct ParseCase {
    const char* name;
    std::vector<std::string> lines;  // unscrambled, parsed in order into one record buffer
    std::string record;              // the buffer after the last line
};

TEST(ParseImportLine, FillsTheRecordFromTheFirstFourFields) {
    const std::string full = "12345|MI|SAINT JOSEPH|269";
    const std::string longCity = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    // The first case shows the 40-byte layout: zip 10, state 2, city 25 and area code 3
    // characters, each blank-padded on the right. longCity has 30 characters, so its first 25 fill
    // the city exactly and the rest is cut.
    const std::vector<ParseCase> cases = {
        {"the four fields", {full}, "12345     MISAINT JOSEPH             269"},
        {"fields after the fourth are ignored", {full + "|EXTRA|MORE"}, Record("12345", "MI", "SAINT JOSEPH", "269")},
        {"fields of exactly their widths", {"1234567890|MI|" + longCity.substr(0, 25) + "|269"},
         "1234567890MI" + longCity.substr(0, 25) + "269"},
        {"long city and state are cut", {"1|MIX|" + longCity + "|2690"}, Record("1", "MI", longCity.substr(0, 25), "269")},
        {"leading blanks stay", {"  123|MI|  X|269"}, Record("  123", "MI", "  X", "269")},
        {"a field of blanks goes on to the next", {"12345|MI|   |269"}, Record("12345", "MI", "", "269")},
        {"blanks at the end give no area code", {full, "12345|MI|X|   "}, Record("12345", "MI", "X", "")},
        {"a short line after a full one leaves no old value", {full, "54321|OH"}, Record("54321", "OH", "", "")},
        {"an empty field stops the line", {full, "54321||TOLEDO|419"}, Record("54321", "", "", "")},
        {"an empty line gives a blank record", {full, ""}, Record("", "", "", "")},
    };
    for (const ParseCase& c : cases) {
        ZipCodeRecord record;
        // All lines of a case share one record, so later lines show that fields a line does not
        // reach are blanked rather than kept from the line before.
        for (const std::string& line : c.lines) ParseImportLine(Scrambled(line), record);
        EXPECT_EQ(record.Bytes(), c.record) << c.name;
    }
}

TEST(ParseImportLine, KeepsLineFeedsCarriageReturnsAndBlanksAsStored) {
    // The tool never writes these inside a field, but the format carries them.
    const std::string stored = Scrambled("1") + "\n" + Scrambled("2|M I|A") + "\r\n" + Scrambled("B|269");
    ZipCodeRecord record;
    ParseImportLine(stored, record);
    EXPECT_EQ(record.Bytes(), Record("1\n2", "M ", "A\r\nB", "269"));
}

std::string Fields(int count) {
    std::string line = "F1";
    for (int i = 2; i <= count; ++i) line += "|F" + std::to_string(i);
    return line;
}

TEST(ParseImportLine, TakesNineteenFieldsButNotTwenty) {
    ZipCodeRecord record;
    ParseImportLine(Scrambled(Fields(19)), record);
    EXPECT_EQ(record.Bytes(), Record("F1", "F2", "F3", "F4"));
    // FieldList keeps every field of the line by its 1-based number, not only the four the record
    // takes; after nineteen fields, slot 20 stays empty.
    EXPECT_EQ(FieldList[19], "F19");
    EXPECT_EQ(FieldList[20], "");
    try {
        ParseImportLine(Scrambled(Fields(20)), record);
        FAIL() << "twenty fields accepted";
    } catch (const RunError& error) {
        EXPECT_STREQ(error.what(), "Subscript out of range");
    }
}

TEST(ParseImportLine, ReadsALineLongerThanASixteenBitPosition) {
    ZipCodeRecord record;
    // 70000 is past 65535, the largest unsigned 16-bit value. The city is still cut to its 25
    // characters.
    ParseImportLine(Scrambled("12345|MI|" + std::string(70000, 'C') + "|269"), record);
    EXPECT_EQ(record.Bytes(), Record("12345", "MI", std::string(25, 'C'), "269"));
}

TEST(ParseImportLine, RefusesAStoredCharacterOutOfRange) {
    ZipCodeRecord record;
    try {
        // ATHENS| is left unscrambled, and its letters leave the range when unscrambled, so the
        // whole line is refused with RunError.
        ParseImportLine(Scrambled("12345|MI|") + "ATHENS|" + Scrambled("706"), record);
        FAIL() << "unscrambled city accepted";
    } catch (const RunError& error) {
        EXPECT_STREQ(error.what(), "Illegal function call");
    }
}

}  // namespace
}  // namespace qrvn
