// The byte form of the table layout description.

#include <gtest/gtest.h>

#include <vector>

#include "store/store_error.h"
#include "store/table_descriptor.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn {
namespace {

TEST(TableDescriptorBytes, ZipTableLayoutIsLowByteFirstWithZeroTerminatedNames) {
    // A two-byte column count, then for each column a one-byte type, a two-byte width low byte
    // first and the name ended by a zero byte.
    const std::vector<std::uint8_t> expected = {
        4, 0,                                                         //
        12, 10, 0, 'Z', 'i', 'p', 'C', 'o', 'd', 'e', 0,              //
        12, 2, 0, 'S', 't', 'a', 't', 'e', 0,                         //
        12, 25, 0, 'C', 'i', 't', 'y', 0,                             //
        12, 3, 0, 'A', 'r', 'e', 'a', 'C', 'o', 'd', 'e', 0};
    EXPECT_EQ(ZipTableDescriptor().Bytes(), expected);
    EXPECT_EQ(ZipTableDescriptor().RecordLength(), ZipRecordLength);
}

TEST(TableDescriptorBytes, RoundTripsWideColumnsAndTypesWithoutWidth) {
    // Width 0x1234 fills both width bytes; a width of 0 and an empty name must round-trip too.
    const TableDescriptor layout({{FixedTextType, 0x1234, "Wide"}, {3, 0, "Count"}, {FixedTextType, 1, ""}});
    const std::vector<std::uint8_t> bytes = layout.Bytes();
    // Bytes 0 and 1 hold the count and byte 2 the first type, so bytes 3 and 4 hold the first
    // width, low byte 0x34 first.
    EXPECT_EQ(bytes[3], 0x34);
    EXPECT_EQ(bytes[4], 0x12);
    const TableDescriptor parsed = TableDescriptor::Parse(bytes);
    ASSERT_EQ(parsed.Columns().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parsed.Columns()[i].type, layout.Columns()[i].type);
        EXPECT_EQ(parsed.Columns()[i].width, layout.Columns()[i].width);
        EXPECT_EQ(parsed.Columns()[i].name, layout.Columns()[i].name);
    }
    // Serializing the parsed layout gives back the same bytes.
    EXPECT_EQ(parsed.Bytes(), bytes);
}

TEST(TableDescriptorBytes, RefusesBytesThatEndEarlyOrRunOn) {
    std::vector<std::uint8_t> bytes = ZipTableDescriptor().Bytes();
    std::vector<std::vector<std::uint8_t>> broken;
    // Cuts after 0 and 1 bytes, after 4 bytes (inside the first width) and one byte short of the
    // end; with the whole form plus one extra byte, each must be refused.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{4}, bytes.size() - 1}) {
        broken.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    broken.push_back(bytes);
    broken.back().push_back(0);
    for (const auto& candidate : broken) {
        EXPECT_EQ(testing::FailureOf([&] { TableDescriptor::Parse(candidate); }), StoreMessage::TypeMismatch)
            << candidate.size() << " bytes";
    }
}

}  // namespace
}  // namespace qrvn
