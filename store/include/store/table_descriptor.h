#pragma once
// The layout description handed to OpenTable: the columns of a table in record order.
//
// Byte form (what Bytes() builds and Parse() reads):
//   column count        16-bit unsigned, low byte first
//   per column:  type   8 bits (12 = fixed-width text)
//                width  16-bit unsigned, low byte first; present only for type codes 8 and higher
//                name   its characters, then a zero byte
// Nothing follows the last column's name.

#include <cstdint>
#include <string>
#include <vector>

namespace qrvn {

inline constexpr std::uint8_t FixedTextType = 12;

struct ColumnLayout {
    std::uint8_t type = FixedTextType;
    std::uint16_t width = 0;  // 0 for types below 8, which carry no width
    std::string name;
};

class TableDescriptor {
public:
    TableDescriptor() = default;
    explicit TableDescriptor(std::vector<ColumnLayout> columns);

    // Reads the byte form. Throws StoreError("Type mismatch") when the bytes end early
    // or hold trailing bytes.
    static TableDescriptor Parse(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> Bytes() const;

    const std::vector<ColumnLayout>& Columns() const { return columns_; }
    // Sum of the column widths: the length of every record of the table.
    std::size_t RecordLength() const;

private:
    std::vector<ColumnLayout> columns_;
};

}  // namespace qrvn
