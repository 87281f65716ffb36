#include "pg_result.h"

#include <charconv>

namespace qrvn::pg {

void AppendNumber(std::int64_t value, std::string& bytes) {
    const auto bits = static_cast<std::uint64_t>(value);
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
    lengths_.push_back(0);
    formats_.push_back(0);
    return *this;
}

std::int64_t Result::Number(int row, int column) const {
    const std::string_view bytes = Bytes(row, column);
    std::uint64_t bits = 0;
    for (const char byte : bytes) bits = (bits << 8) | static_cast<unsigned char>(byte);
    return static_cast<std::int64_t>(bits);
}

std::uint64_t Result::Changed() const {
    const std::string_view text = PQcmdTuples(result_.get());
    std::uint64_t changed = 0;
    std::from_chars(text.data(), text.data() + text.size(), changed);
    return changed;
}

}  // namespace qrvn::pg
