#include "pg_ordered_rows.h"

#include "pg_catalog.h"
#include "pg_records.h"
#include "pg_statement.h"

namespace qrvn::pg {

namespace {

// How many records a move that queries reads ahead in its direction while a snapshot is
// held: two of the quick-search command's pages.
constexpr std::size_t kReadAhead = 32;

// How many records a seek reads: as many as a move reads ahead while a snapshot is held,
// the one it lands on otherwise.
std::size_t SeekReadAhead(const Connection& connection) { return connection.HoldsSnapshot() ? kReadAhead : 1; }

// "$1, ..., $count".
std::string Parameters(std::size_t count) {
    std::string list;
    for (std::size_t i = 1; i <= count; ++i) list.append(i == 1 ? "$" : ", $").append(std::to_string(i));
    return list;
}

// The index's key columns in key order, then the row id, each followed by suffix.
std::string OrderColumns(const Connection& connection, const TableShape& table, const IndexShape& index,
                         std::string_view suffix) {
    std::string columns = QuotedList(connection, IndexKeyNames(table, index, index.keyColumns.size()), suffix);
    if (!columns.empty()) columns += ", ";
    return columns + connection.Quoted(RowIdColumn) + std::string(suffix);
}

class PgOrderedRows : public OrderedRows {
public:
    PgOrderedRows(Connection& connection, const TableShape& table, const IndexShape& index) : connection_(connection) {
        const std::string select = SelectRows(connection, table);
        const std::string ascending = std::string(" ORDER BY ").append(OrderColumns(connection, table, index, ""));
        const std::string descending =
            std::string(" ORDER BY ").append(OrderColumns(connection, table, index, " DESC"));
        const std::size_t placeLength = index.keyColumns.size() + 1;
        // GCC 12 warns falsely of overlapping copies in a short literal + std::string.
        const std::string place = std::string("(").append(OrderColumns(connection, table, index, "")).append(")");
        const std::string held = std::string("(").append(Parameters(placeLength)).append(")");
        const std::string limit = std::string(" LIMIT $").append(std::to_string(placeLength + 1));
        first_ = Prepared(connection, select + ascending + " LIMIT $1", RowColumns(table));
        last_ = Prepared(connection, select + descending + " LIMIT $1", RowColumns(table));
        const Columns columns = RowColumns(table);
        after_ = Prepared(connection, select + " WHERE " + place + " OPERATOR(pg_catalog.>) " + held + ascending + limit,
                          columns);
        before_ = Prepared(connection,
                           select + " WHERE " + place + " OPERATOR(pg_catalog.<) " + held + descending + limit, columns);
        for (std::size_t count = 1; count <= index.keyColumns.size(); ++count) {
            seek_.push_back(Prepared(connection, select + " WHERE (" +
                                                     QuotedList(connection, IndexKeyNames(table, index, count)) +
                                                     ") OPERATOR(pg_catalog.>=) (" + Parameters(count) + ")" +
                                                     ascending + " LIMIT $" + std::to_string(count + 1),
                                                 RowColumns(table)));
        }
    }

    std::size_t First(std::size_t limit, std::vector<Row>& rows) override {
        return Fetch(*first_, Params().Number(static_cast<std::int64_t>(limit)), rows, limit);
    }
    std::size_t Last(std::size_t limit, std::vector<Row>& rows) override {
        return Fetch(*last_, Params().Number(static_cast<std::int64_t>(limit)), rows, limit);
    }
    std::size_t After(const OrderPlace& place, std::size_t limit, std::vector<Row>& rows) override {
        return Fetch(*after_, PlaceParams(place).Number(static_cast<std::int64_t>(limit)), rows, limit);
    }
    std::size_t Before(const OrderPlace& place, std::size_t limit, std::vector<Row>& rows) override {
        return Fetch(*before_, PlaceParams(place).Number(static_cast<std::int64_t>(limit)), rows, limit);
    }
    std::size_t AtOrAfter(const std::vector<std::string>& keys, std::vector<Row>& rows) override {
        Params params;
        for (const std::string& key : keys) params.Bytes(key);
        const std::size_t limit = SeekReadAhead(connection_);
        return Fetch(*seek_[keys.size() - 1], params.Number(static_cast<std::int64_t>(limit)), rows, limit);
    }

private:
    static std::unique_ptr<Statement> Prepared(Connection& connection, std::string sql, Columns columns) {
        return std::make_unique<Statement>(connection, std::move(sql), std::move(columns));
    }
    static Params PlaceParams(const OrderPlace& place) {
        Params params;
        for (const std::string& key : place.keys) params.Bytes(key);
        params.Number(place.rowid);
        return params;
    }
    // Runs query, which gives at most limit rows, into rows; their count. A connection
    // lost meanwhile is made again and the query run once more (Connection::Reading).
    std::size_t Fetch(Statement& query, const Params& params, std::vector<Row>& rows, std::size_t limit) {
        const Result result = connection_.Reading([&] { return query.Run(params); });
        result.ExpectAtMost(limit);
        const auto count = static_cast<std::size_t>(result.Rows());
        if (rows.size() < count) rows.resize(count);
        for (std::size_t i = 0; i < count; ++i) ReadRow(result, static_cast<int>(i), rows[i]);
        return count;
    }

    Connection& connection_;
    std::unique_ptr<Statement> first_;
    std::unique_ptr<Statement> last_;
    std::unique_ptr<Statement> after_;
    std::unique_ptr<Statement> before_;
    std::vector<std::unique_ptr<Statement>> seek_;  // by the number of keys less one
};

}  // namespace

std::unique_ptr<OrderedRows> Rows::InOrderOf(const IndexShape& index) {
    return std::make_unique<PgOrderedRows>(connection_, table_, index);
}

std::size_t Rows::ReadAhead() const { return connection_.HoldsSnapshot() ? kReadAhead : 1; }

std::size_t Rows::SeekReadAhead() const { return pg::SeekReadAhead(connection_); }

}  // namespace qrvn::pg
