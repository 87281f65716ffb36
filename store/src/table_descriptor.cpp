/*
 * Converts a table's column layout to and from bytes and sums its widths. Both directions use one
 * layout: a little-endian 16-bit count, then per column a type byte, a 16-bit width only for types
 * 8 and up, and the name ended by a zero byte.
 */
#include "store/table_descriptor.h"

#include "store/store_error.h"

namespace qrvn {

namespace {

// Types from 8 upward carry a width.
bool HasWidth(std::uint8_t type) { return type >= 8; }

}  // namespace

TableDescriptor::TableDescriptor(std::vector<ColumnLayout> columns) : columns_(std::move(columns)) {}

TableDescriptor TableDescriptor::Parse(const std::vector<std::uint8_t>& bytes) {
    std::size_t at = 0;
    auto take = [&]() -> std::uint8_t {
        // Running out of bytes anywhere inside a column gives a type mismatch; for example 01 00
        // 09 0A 00 41 00 parses as one column of type 9, width 10, named A.
        if (at >= bytes.size()) throw StoreError(StoreCode::TypeMismatch);
        return bytes[at++];
    };
    auto take16 = [&]() -> std::uint16_t {
        // The low byte is taken in its own statement because the operands of | are unsequenced,
        // which would leave the order of the two take() calls unspecified.
        const std::uint8_t low = take();
        return static_cast<std::uint16_t>(low | (take() << 8));
    };
    const std::uint16_t count = take16();
    std::vector<ColumnLayout> columns;
    for (std::uint16_t i = 0; i < count; ++i) {
        ColumnLayout column;
        column.type = take();
        // Below type 8 no width is stored, so the column keeps the width ColumnLayout starts with.
        if (HasWidth(column.type)) column.width = take16();
        for (std::uint8_t c = take(); c != 0; c = take()) column.name.push_back(static_cast<char>(c));
        columns.push_back(std::move(column));
    }
    // Bytes left over after the last column are rejected as well, so only an exact encoding
    // parses.
    if (at != bytes.size()) throw StoreError(StoreCode::TypeMismatch);
    return TableDescriptor(std::move(columns));
}

std::vector<std::uint8_t> TableDescriptor::Bytes() const {
    std::vector<std::uint8_t> bytes;
    auto put16 = [&](std::uint16_t value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    put16(static_cast<std::uint16_t>(columns_.size()));
    for (const ColumnLayout& column : columns_) {
        bytes.push_back(column.type);
        if (HasWidth(column.type)) put16(column.width);
        bytes.insert(bytes.end(), column.name.begin(), column.name.end());
        bytes.push_back(0);
    }
    return bytes;
}

std::size_t TableDescriptor::RecordLength() const {
    std::size_t length = 0;
    for (const ColumnLayout& column : columns_) length += column.width;
    return length;
}

}  // namespace qrvn
