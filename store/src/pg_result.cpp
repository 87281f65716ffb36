/*
 * Builds the bound parameters of a statement and checks and reads the result the server gives
 * back. Params keeps three parallel arrays of values, lengths and formats in the shape libpq takes
 * them, borrowing raw bytes and owning numbers and texts. Result wraps a PGresult, and every check
 * that fails throws NeedsRepair through Refused, naming what the answer held. Numbers travel as
 * eight bytes, most significant first, both ways: AppendNumber writes them and Result::Number
 * reads them back.
 */
#include "pg_result.h"

#include <algorithm>
#include <charconv>

#include "store/store_error.h"

namespace qrvn::pg {

void AppendNumber(std::int64_t value, std::string& bytes) {
    const auto bits = static_cast<std::uint64_t>(value);
    // The cast to unsigned keeps the two's complement bits: 1 gives seven zero bytes then 0x01,
    // and -1 gives eight 0xff bytes.
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((bits >> shift) & 0xff));
}

Params& Params::Bytes(std::string_view bytes) {
    // A binary parameter is read by its length alone; an empty one still needs an address.
    values_.push_back(bytes.empty() ? "" : bytes.data());
    lengths_.push_back(static_cast<int>(bytes.size()));
    formats_.push_back(1);
    return *this;
}

Params& Params::Number(std::int64_t value) {
    // Each number gets a heap string of its own, so the data() pointer stored in values_ stays
    // valid when owned_ grows.
    owned_.push_back(std::make_unique<std::string>());
    AppendNumber(value, *owned_.back());
    values_.push_back(owned_.back()->data());
    lengths_.push_back(static_cast<int>(owned_.back()->size()));
    formats_.push_back(1);
    return *this;
}

Params& Params::Text(std::string_view text) {
    owned_.push_back(std::make_unique<std::string>(text));
    values_.push_back(owned_.back()->c_str());
    // A text parameter has format 0 and is read up to its terminating null, which c_str supplies,
    // so its length is not needed.
    lengths_.push_back(0);
    formats_.push_back(0);
    return *this;
}

namespace {

// The type oids of the server's built-in types text and bigint, fixed in every release.
constexpr Oid kTextType = 25;
constexpr Oid kBigintType = 20;

[[noreturn]] void Refused(const std::string& held) {
    throw StoreError(StoreCode::NeedsRepair, "the server answered with " + held);
}

}  // namespace

Results FormOf(const Columns& columns) {
    // {Text, Bigint} gives Binary; all Text, or no columns at all, gives Text.
    const bool binary = std::any_of(columns.begin(), columns.end(), [](Column column) { return column != Column::Text; });
    return binary ? Results::Binary : Results::Text;
}

void Result::Expect(const Columns& columns) const {
    if (columns.empty()) return;
    const int count = ColumnCount();
    if (count != static_cast<int>(columns.size())) {
        Refused(std::to_string(count) + " columns where " + std::to_string(columns.size()) + " were asked for");
    }
    const int form = static_cast<int>(FormOf(columns));
    for (int i = 0; i < count; ++i) {
        const Column asked = columns[static_cast<std::size_t>(i)];
        const Oid type = PQftype(result_.get(), i);
        // In a binary result a Text column may be of any type, while Characters must be text and
        // Bigint must be bigint.
        const bool fits = PQfformat(result_.get(), i) == form &&
                          (asked == Column::Text || type == (asked == Column::Characters ? kTextType : kBigintType));
        if (!fits) Refused("a column of type " + std::to_string(type) + " where another was asked for");
    }
}

void Result::ExpectAtMost(std::size_t limit) const {
    if (static_cast<std::size_t>(Rows()) > limit) {
        Refused(std::to_string(Rows()) + " rows where at most " + std::to_string(limit) + " were asked for");
    }
}

void Result::Missing(int row, int column) const {
    // Reports the row and column counted from 1.
    Refused(std::to_string(Rows()) + " rows of " + std::to_string(ColumnCount()) + " columns where row " +
            std::to_string(row + 1) + ", column " + std::to_string(column + 1) + " was needed");
}

std::int64_t Result::Number(int row, int column) const {
    const std::string_view bytes = Bytes(row, column);
    // The length is checked before the shifts, so no byte beyond the value is read.
    if (bytes.size() != 8) Refused("a number of " + std::to_string(bytes.size()) + " bytes where 8 were asked for");
    std::uint64_t bits = 0;
    // Rebuilds the value most significant byte first, the reverse of AppendNumber.
    for (const char byte : bytes) bits = (bits << 8) | static_cast<unsigned char>(byte);
    return static_cast<std::int64_t>(bits);
}

std::uint64_t Result::Changed() const {
    const std::string_view text = PQcmdTuples(result_.get());
    std::uint64_t changed = 0;
    // A command that reports no count gives an empty text; from_chars then reads nothing and
    // changed stays 0.
    std::from_chars(text.data(), text.data() + text.size(), changed);
    return changed;
}

}  // namespace qrvn::pg
