#include "sqlite_ordered_rows.h"

#include "records.h"
#include "sqlite_statement.h"

namespace qrvn {

namespace {

// How many records a move that queries reads ahead in its direction.
constexpr std::size_t kReadAhead = 32;

// The key columns of the index's columns in key order, then the row id (which orders equal keys), each
// followed by suffix.
std::string OrderColumns(const TableShape& table, const IndexShape& index, std::string_view suffix) {
    std::string columns = sqlite::NameList(IndexKeyNames(table, index, index.keyColumns.size()), suffix);
    if (!columns.empty()) columns += ", ";
    columns += "rowid";
    columns += suffix;
    return columns;
}

struct QueryText {
    std::string first, last, after, before;
    std::vector<std::string> seek;
};

QueryText QueryTextFor(const TableShape& table, const IndexShape& index) {
    const std::string select = "SELECT rowid, " + sqlite::NameList(table.columnNames) + " FROM " +
                               sqlite::QuotedName(table.name);
    const std::string ascending = std::string(" ORDER BY ").append(OrderColumns(table, index, ""));
    const std::string descending = std::string(" ORDER BY ").append(OrderColumns(table, index, " DESC"));
    const std::string ahead = " LIMIT " + std::to_string(kReadAhead);
    const std::string position = std::string("(").append(OrderColumns(table, index, "")).append(")");
    const std::string held = std::string("(").append(sqlite::ParameterList(index.keyColumns.size() + 1)).append(")");
    QueryText text{select + ascending + ahead, select + descending + ahead,
                   select + " WHERE " + position + " > " + held + ascending + ahead,
                   select + " WHERE " + position + " < " + held + descending + ahead, {}};
    for (std::size_t count = 1; count <= index.keyColumns.size(); ++count) {
        text.seek.push_back(select + " WHERE (" + sqlite::NameList(IndexKeyNames(table, index, count)) + ") >= (" +
                            sqlite::ParameterList(count) + ")" + ascending + " LIMIT 1");
    }
    return text;
}

class SqliteOrderedRows : public OrderedRows {
public:
    SqliteOrderedRows(sqlite3* db, const TableShape& table, const QueryText& text)
        : table_(table), first_(db, text.first), last_(db, text.last), after_(db, text.after), before_(db, text.before) {
        for (const std::string& seekText : text.seek) seek_.emplace_back(db, seekText);
    }

    std::size_t First(std::size_t limit, std::vector<Row>& rows) override { return Fetch(first_.Get(), limit, rows); }
    std::size_t Last(std::size_t limit, std::vector<Row>& rows) override { return Fetch(last_.Get(), limit, rows); }
    std::size_t After(const OrderPlace& place, std::size_t limit, std::vector<Row>& rows) override {
        return Fetch(Bound(after_.Get(), place.keys, place.rowid), limit, rows);
    }
    std::size_t Before(const OrderPlace& place, std::size_t limit, std::vector<Row>& rows) override {
        return Fetch(Bound(before_.Get(), place.keys, place.rowid), limit, rows);
    }
    std::size_t AtOrAfter(const std::vector<std::string>& keys, std::vector<Row>& rows) override {
        sqlite::Statement& query = seek_[keys.size() - 1].Get();
        for (std::size_t i = 0; i < keys.size(); ++i) query.Bind(static_cast<int>(i + 1), keys[i]);
        return Fetch(query, 1, rows);
    }

private:
    // Binds keys, then rowid, to query's parameters in order.
    static sqlite::Statement& Bound(sqlite::Statement& query, const std::vector<std::string>& keys,
                                    std::int64_t rowid) {
        int parameter = 1;
        for (const std::string& key : keys) query.Bind(parameter++, key);
        query.Bind(parameter, rowid);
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
    std::vector<sqlite::LazyStatement> seek_;  // by the number of keys less one
};

}  // namespace

std::unique_ptr<OrderedRows> SqliteRows::InOrderOf(const IndexShape& index) {
    return std::make_unique<SqliteOrderedRows>(file_.Connection(), table_, QueryTextFor(table_, index));
}

std::size_t SqliteRows::ReadAhead() const { return kReadAhead; }

}  // namespace qrvn
