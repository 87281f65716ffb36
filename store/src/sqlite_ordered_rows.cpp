#include "sqlite_ordered_rows.h"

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

struct QueryText {
    std::string first, last, after, before, seek;
};

// The queries of the index's order (keyset queries: each starts from a place in the order
// and reads on from it). An index's order is its key expression, then the row id; the
// null index's, the row id alone. A query after a place bounds the key by the place's key
// alone, which SQLite seeks in the index, and leaves the row id to skip the few records
// of equal key before it.
QueryText QueryTextFor(const TableShape& table, const IndexShape& index) {
    const std::string select = "SELECT rowid, " + sqlite::NameList(table.columnNames) + " FROM " +
                               sqlite::QuotedName(table.name);
    const std::string ahead = " LIMIT " + std::to_string(kReadAhead);
    if (index.IsNull()) {
        return {select + " ORDER BY rowid" + ahead, select + " ORDER BY rowid DESC" + ahead,
                select + " WHERE rowid > ?2 ORDER BY rowid" + ahead,
                select + " WHERE rowid < ?2 ORDER BY rowid DESC" + ahead, ""};
    }
    const std::string key = KeyExpression(table, index);
    const std::string ascending = " ORDER BY " + key + ", rowid";
    const std::string descending = " ORDER BY " + key + " DESC, rowid DESC";
    return {select + ascending + ahead, select + descending + ahead,
            select + " WHERE " + key + " >= ?1 AND (" + key + ", rowid) > (?1, ?2)" + ascending + ahead,
            select + " WHERE " + key + " <= ?1 AND (" + key + ", rowid) < (?1, ?2)" + descending + ahead,
            select + " WHERE " + key + " >= ?1" + ascending + " LIMIT " + std::to_string(kSeekReadAhead)};
}

class SqliteOrderedRows : public OrderedRows {
public:
    SqliteOrderedRows(sqlite3* db, const TableShape& table, const QueryText& text)
        : table_(table),
          first_(db, text.first),
          last_(db, text.last),
          after_(db, text.after),
          before_(db, text.before),
          seek_(db, text.seek) {}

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
    sqlite::LazyStatement first_;
    sqlite::LazyStatement last_;
    sqlite::LazyStatement after_;
    sqlite::LazyStatement before_;
    sqlite::LazyStatement seek_;
};

}  // namespace

std::unique_ptr<OrderedRows> SqliteRows::InOrderOf(const IndexShape& index) {
    return std::make_unique<SqliteOrderedRows>(file_.Connection(), table_, QueryTextFor(table_, index));
}

std::size_t SqliteRows::ReadAhead() const { return kReadAhead; }

std::size_t SqliteRows::SeekReadAhead() const { return kSeekReadAhead; }

}  // namespace qrvn
