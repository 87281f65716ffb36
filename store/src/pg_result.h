#pragma once
// The parameters of a statement sent to the server and the result it gives back, for
// the server store (pg_connection.h). Values travel as bound parameters, never as part
// of the statement's text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <libpq-fe.h>

namespace qrvn::pg {

// The bound parameters of one statement, $1 onward in the order they are added.
class Params {
public:
    // Raw bytes, sent in binary form (for bytea parameters). Kept by reference: bytes
    // must outlive the statement's run.
    Params& Bytes(std::string_view bytes);
    // A 64-bit integer, sent in binary form (for bigint parameters).
    Params& Number(std::int64_t value);
    // A text, sent in text form (for names and other text parameters); copied.
    Params& Text(std::string_view text);

    int Count() const { return static_cast<int>(values_.size()); }
    const char* const* Values() const { return values_.data(); }
    const int* Lengths() const { return lengths_.data(); }
    const int* Formats() const { return formats_.data(); }

private:
    std::vector<const char*> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    // Numbers and texts, each in an allocation of its own, so that their addresses stay
    // put while more are added.
    std::vector<std::unique_ptr<std::string>> owned_;
};

// Whether a statement's result columns come back as text or in binary form.
enum class Results { Text = 0, Binary = 1 };

// A result of the server, freed when it goes.
class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    Result(Result&&) noexcept = default;
    Result& operator=(Result&&) noexcept = default;

    PGresult* Get() const { return result_.get(); }
    int Rows() const { return PQntuples(result_.get()); }
    bool IsNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    // A column's value as it came: raw bytes for a binary bytea, the text for a text result.
    std::string_view Bytes(int row, int column) const {
        return {PQgetvalue(result_.get(), row, column), static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
    }
    // A bigint column of a binary result.
    std::int64_t Number(int row, int column) const;
    // The number of rows a command changed.
    std::uint64_t Changed() const;

private:
    struct Clear {
        void operator()(PGresult* result) const { PQclear(result); }
    };
    std::unique_ptr<PGresult, Clear> result_;
};

// value as eight bytes, most significant first (the binary form of a bigint).
void AppendNumber(std::int64_t value, std::string& bytes);

}  // namespace qrvn::pg
