#include "sqlite_ordered_rows.h"

#include <functional>
#include <string>
#include <utility>

#include "catalog.h"
#include "order_key.h"
#include "records.h"
#include "sqlite_statement.h"

namespace qrvn {

namespace {

// How many records a move that queries reads ahead in its direction.
constexpr std::size_t kReadAhead = 32;
// How many records a seek reads: the one it lands on and the next, which nearly always
// lies on the same index page (a page holds a few hundred entries).
constexpr std::size_t kSeekReadAhead = 2;

// The queries of an index's order.
enum class Query { First, Last, After, Before, Seek };

// The text of query in the index's order (keyset queries: each starts from a place in
// the order and reads on from it). An index's order is its key expression, then the row
// id; the null index's, the row id alone (it has no seek). A query after a place bounds
// the key by the place's key alone, which SQLite seeks in the index, and leaves the row
// id to skip the few records of equal key before it.
std::string QueryText(const TableShape& table, const IndexShape& index, Query query) {
    const std::string select = "SELECT rowid, " + sqlite::NameList(table.columnNames) + " FROM " +
                               sqlite::QuotedName(table.name);
    const std::string ahead = " LIMIT " + std::to_string(kReadAhead);
    if (index.IsNull()) {
        switch (query) {
            case Query::First: return select + " ORDER BY rowid" + ahead;
            case Query::Last: return select + " ORDER BY rowid DESC" + ahead;
            case Query::After: return select + " WHERE rowid > ?2 ORDER BY rowid" + ahead;
            case Query::Before: return select + " WHERE rowid < ?2 ORDER BY rowid DESC" + ahead;
            case Query::Seek: return "";
        }
    }
    const std::string key = KeyExpression(table, index);
    const std::string ascending = " ORDER BY " + key + ", rowid";
    const std::string descending = " ORDER BY " + key + " DESC, rowid DESC";
    switch (query) {
        case Query::First: return select + ascending + ahead;
        case Query::Last: return select + descending + ahead;
        case Query::After: return select + " WHERE " + key + " >= ?1 AND (" + key + ", rowid) > (?1, ?2)" + ascending + ahead;
        case Query::Before:
            return select + " WHERE " + key + " <= ?1 AND (" + key + ", rowid) < (?1, ?2)" + descending + ahead;
        case Query::Seek: return select + " WHERE " + key + " >= ?1" + ascending + " LIMIT " + std::to_string(kSeekReadAhead);
    }
    return "";
}

class SqliteOrderedRows : public OrderedRows {
public:
    SqliteOrderedRows(sqlite3* db, const TableShape& table, IndexShape index)
        : table_(table),
          index_(std::move(index)),
          first_(db, TextOf(Query::First)),
          last_(db, TextOf(Query::Last)),
          after_(db, TextOf(Query::After)),
          before_(db, TextOf(Query::Before)),
          seek_(db, TextOf(Query::Seek)) {}

    std::size_t First(std::size_t limit, std::vector<Row>& rows) override { return Fetch(first_.Get(), limit, rows); }
    std::size_t Last(std::size_t limit, std::vector<Row>& rows) override { return Fetch(last_.Get(), limit, rows); }
    std::size_t After(const OrderPlace& place, std::size_t limit, std::vector<Row>& rows) override {
        return Fetch(Bound(after_.Get(), place.keys, place.rowid), limit, rows);
    }
    std::size_t Before(const OrderPlace& place, std::size_t limit, std::vector<Row>& rows) override {
        return Fetch(Bound(before_.Get(), place.keys, place.rowid), limit, rows);
    }
    std::size_t AtOrAfter(const std::vector<std::string>& keys, std::vector<Row>& rows) override {
        sqlite::Statement& query = seek_.Get();
        query.Bind(1, JoinedOrderKey(keys));
        return Fetch(query, kSeekReadAhead, rows);
    }

private:
    // The text of query, made when it is first prepared.
    std::function<std::string()> TextOf(Query query) const {
        return [this, query] { return QueryText(table_, index_, query); };
    }
    // Binds the joined keys (unless the order is the null index's) and the row id.
    static sqlite::Statement& Bound(sqlite::Statement& query, const std::vector<std::string>& keys,
                                    std::int64_t rowid) {
        if (!keys.empty()) query.Bind(1, JoinedOrderKey(keys));
        query.Bind(2, rowid);
        return query;
    }
    // Runs query, which is bound, keeping up to limit rows.
    std::size_t Fetch(sqlite::Statement& query, std::size_t limit, std::vector<Row>& rows) {
        sqlite::StatementRun run(query);
        std::size_t count = 0;
        for (; count < limit && query.Step(); ++count) {
            if (count == rows.size()) rows.emplace_back();
            ReadRow(query, table_, rows[count]);
        }
        return count;
    }

    const TableShape& table_;
    const IndexShape index_;
    sqlite::LazyStatement first_;
    sqlite::LazyStatement last_;
    sqlite::LazyStatement after_;
    sqlite::LazyStatement before_;
    sqlite::LazyStatement seek_;
};

}  // namespace

std::unique_ptr<OrderedRows> SqliteRows::InOrderOf(const IndexShape& index) {
    return std::make_unique<SqliteOrderedRows>(file_.Connection(), table_, index);
}

std::size_t SqliteRows::ReadAhead() const { return kReadAhead; }

std::size_t SqliteRows::SeekReadAhead() const { return kSeekReadAhead; }

}  // namespace qrvn
