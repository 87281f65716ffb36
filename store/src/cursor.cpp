#include "cursor.h"

#include <algorithm>

#include "order_key.h"
#include "store/store_error.h"

namespace qrvn {

namespace {

// How many records a move that queries reads ahead in its direction.
constexpr std::size_t kReadAhead = 32;

std::vector<std::string> KeyNames(const TableShape& table, const IndexShape& index, std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back(table.keyNames[index.keyColumns[i]]);
    return names;
}

// The key columns of the index's columns in key order, then the row id (which orders equal keys), each
// followed by suffix.
std::string OrderColumns(const TableShape& table, const IndexShape& index, std::string_view suffix) {
    std::string columns = sqlite::NameList(KeyNames(table, index, index.keyColumns.size()), suffix);
    if (!columns.empty()) columns += ", ";
    columns += "rowid";
    columns += suffix;
    return columns;
}

}  // namespace

Cursor::QueryText Cursor::QueryTextFor(const TableShape& table, const IndexShape& index) {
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
        text.seek.push_back(select + " WHERE (" + sqlite::NameList(KeyNames(table, index, count)) + ") >= (" +
                            sqlite::ParameterList(count) + ")" + ascending + " LIMIT 1");
    }
    return text;
}

Cursor::Queries::Queries(sqlite3* db, const QueryText& text)
    : first(db, text.first), last(db, text.last), after(db, text.after), before(db, text.before) {
    for (const std::string& seekText : text.seek) seek.emplace_back(db, seekText);
}

Cursor::Cursor(SqliteFile& file, const TableShape& table) : file_(file), table_(table) { SetOrder(IndexShape{}); }

void Cursor::SetOrder(const IndexShape& index) {
    index_ = index;
    queries_ = std::make_unique<Queries>(file_.Connection(), QueryTextFor(table_, index_));
    position_ = Position::None;
    generation_ = 0;
}

void Cursor::Fetch(sqlite::Statement& query, std::size_t limit, bool ascending, Position ifNone) {
    std::size_t count = 0;
    {
        sqlite::StatementRun run(query);
        for (; count < limit && query.Step(); ++count) {
            if (count == rows_.size()) rows_.emplace_back();
            ReadRow(query, table_, rows_[count]);
        }
    }
    if (count == 0) {
        position_ = ifNone;
        return;
    }
    rows_.resize(count);
    if (!ascending) std::reverse(rows_.begin(), rows_.end());
    at_ = ascending ? 0 : count - 1;
    const bool reachesEnd = count < limit;
    reachesFirst_ = !ascending && reachesEnd;
    reachesLast_ = ascending && reachesEnd;
    generation_ = file_.Generation();
    position_ = Position::OnRecord;
}

void Cursor::BindPosition(sqlite::Statement& query) const {
    const Row& current = CurrentRowValues();
    int parameter = 1;
    for (const std::size_t column : index_.keyColumns) query.Bind(parameter++, OrderKey(current.values[column]));
    query.Bind(parameter, current.rowid);
}

void Cursor::First() {
    Fetch(queries_->first.Get(), kReadAhead, true, Position::AfterLast);
    reachesFirst_ = true;
}

void Cursor::Last() {
    Fetch(queries_->last.Get(), kReadAhead, false, Position::AfterLast);
    reachesLast_ = true;
}

void Cursor::Next() { Step(true); }

void Cursor::Previous() { Step(false); }

void Cursor::Step(bool forward) {
    const Position ahead = forward ? Position::AfterLast : Position::BeforeFirst;
    const Position behind = forward ? Position::BeforeFirst : Position::AfterLast;
    if (position_ == ahead) return;
    if (position_ == Position::None || position_ == behind) {
        forward ? First() : Last();
        return;
    }
    if (position_ == Position::OnRecord && Fresh()) {
        if (forward ? at_ + 1 < rows_.size() : at_ > 0) {
            forward ? ++at_ : --at_;
            return;
        }
        if (forward ? reachesLast_ : reachesFirst_) {
            position_ = ahead;
            return;
        }
    }
    sqlite::Statement& query = forward ? queries_->after.Get() : queries_->before.Get();
    BindPosition(query);
    Fetch(query, kReadAhead, forward, ahead);
}

void Cursor::Seek(const std::vector<std::string>& keys) {
    if (index_.IsNull()) throw StoreError(StoreCode::InvalidOnNullIndex);
    if (keys.empty() || keys.size() > index_.keyColumns.size()) throw StoreError(StoreCode::TypeMismatch);
    sqlite::Statement& query = queries_->seek[keys.size() - 1].Get();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::size_t width = table_.widths[index_.keyColumns[i]];
        query.Bind(static_cast<int>(i + 1), OrderKey(std::string_view(keys[i]).substr(0, width)));
    }
    Fetch(query, 1, true, Position::AfterLast);
}

std::optional<std::int64_t> Cursor::CurrentRow() const {
    if (position_ != Position::OnRecord) return std::nullopt;
    return CurrentRowValues().rowid;
}

const Row* Cursor::FreshCurrent() const {
    return position_ == Position::OnRecord && Fresh() ? &CurrentRowValues() : nullptr;
}

void Cursor::Place(const Row& row) {
    rows_.assign(1, row);
    at_ = 0;
    reachesFirst_ = reachesLast_ = false;
    generation_ = 0;
    position_ = Position::OnRecord;
}

void Cursor::LeaveGap() {
    if (position_ == Position::OnRecord) position_ = Position::InGap;
}

Cursor::Mark Cursor::Where() const {
    Mark mark{static_cast<int>(position_), 0, {}};
    if (rows_.empty()) return mark;
    mark.rowid = CurrentRowValues().rowid;
    for (const std::size_t column : index_.keyColumns) mark.keyValues.push_back(CurrentRowValues().values[column]);
    return mark;
}

void Cursor::Return(const Mark& mark) {
    Row row{mark.rowid, std::vector<std::string>(table_.columnNames.size())};
    for (std::size_t i = 0; i < index_.keyColumns.size() && i < mark.keyValues.size(); ++i) {
        row.values[index_.keyColumns[i]] = mark.keyValues[i];
    }
    Place(row);
    position_ = static_cast<Position>(mark.position);
}

}  // namespace qrvn
