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
    // Raw bytes, sent in binary form: for a text parameter, its characters in the
    // connection's encoding (pg_connection.h). Kept by reference: bytes must outlive the
    // statement's run.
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

// How the store reads a column of a result: in text form (whatever its type), or in
// binary form as a text (its characters in the connection's encoding, as they came) or a
// bigint. A statement's results come in binary form when any of its columns is read so,
// in text form otherwise.
enum class Column { Text, Characters, Bigint };
using Columns = std::vector<Column>;

// Whether a statement's result columns come back as text or in binary form (libpq's
// codes), and the form that a statement whose rows hold columns asks for.
enum class Results { Text = 0, Binary = 1 };
Results FormOf(const Columns& columns);

// A result of the server, freed when it goes.
//
// A result is checked before it is used (Expect): a server, or something posing as one,
// may answer with any number of columns of any type, values of any length and any
// number of rows. Whatever does not fit what was asked for gives "Database needs
// repair" with what the answer held, never a read beyond it.
class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    Result(Result&&) noexcept = default;
    Result& operator=(Result&&) noexcept = default;

    // Checks that the result holds columns, each of its type and form (columns empty: a
    // statement that gives no rows, whose result is taken as it comes).
    void Expect(const Columns& columns) const;
    // Checks that the result holds at most limit rows.
    void ExpectAtMost(std::size_t limit) const;

    PGresult* Get() const { return result_.get(); }
    int Rows() const { return PQntuples(result_.get()); }
    int ColumnCount() const { return PQnfields(result_.get()); }
    bool IsNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    // A column's value as it came: the characters of a binary text, the text for a text
    // result. A row or column the result does not hold gives "Database needs repair".
    std::string_view Bytes(int row, int column) const {
        if (row < 0 || row >= Rows() || column < 0 || column >= ColumnCount()) Missing(row, column);
        return {PQgetvalue(result_.get(), row, column), static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
    }
    // A bigint column of a binary result: eight bytes, or "Database needs repair".
    std::int64_t Number(int row, int column) const;
    // The number of rows a command changed.
    std::uint64_t Changed() const;

private:
    [[noreturn]] void Missing(int row, int column) const;

    struct Clear {
        void operator()(PGresult* result) const { PQclear(result); }
    };
    std::unique_ptr<PGresult, Clear> result_;
};

// value as eight bytes, most significant first (the binary form of a bigint).
void AppendNumber(std::int64_t value, std::string& bytes);

}  // namespace qrvn::pg
