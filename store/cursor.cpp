/*
 * Walks a table's records in the order of one index, key columns then row id, running a fresh
 * LIMIT 1 query for each move. The cursor holds only its position and the key values and row id of
 * the record it last stood on. Next and Previous bind those and ask for the nearest record
 * strictly after or before, so moves still work when that record is gone. SetOrder prepares the
 * queries for an index and forgets the position.
 */
#include "store/cursor.h"

#include "store/store_error.h"

namespace qrvn {

namespace {

std::vector<std::string> KeyNames(const TableShape& table, const IndexShape& index, std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back(table.columnNames[index.keyColumns[i]]);
    return names;
}

// The key columns in key order, then the row id (which orders equal keys), each
// followed by suffix.
std::string OrderColumns(const TableShape& table, const IndexShape& index, std::string_view suffix) {
    const std::string keys = sqlite::NameList(KeyNames(table, index, index.keyColumns.size()), suffix);
    // For a null index only the row id remains, so the records come in row id order.
    return keys + (keys.empty() ? "" : ", ") + "rowid" + std::string(suffix);
}

}  // namespace

Cursor::QueryText Cursor::QueryTextFor(const TableShape& table, const IndexShape& index) {
    const std::string select = "SELECT " + OrderColumns(table, index, "") + " FROM " + sqlite::QuotedName(table.name);
    const std::string ascending = " ORDER BY " + OrderColumns(table, index, "") + " LIMIT 1";
    const std::string descending = " ORDER BY " + OrderColumns(table, index, " DESC") + " LIMIT 1";
    const std::string position = "(" + OrderColumns(table, index, "") + ")";
    const std::string held = "(" + sqlite::ParameterList(index.keyColumns.size() + 1) + ")";
    // For keys a and b, after reads roughly: select a, b, rowid where (a, b, rowid) > (?, ?, ?)
    // ordered by a, b, rowid, limit 1. Before uses < and the descending order.
    QueryText text{select + ascending, select + descending, select + " WHERE " + position + " > " + held + ascending,
                   select + " WHERE " + position + " < " + held + descending, {}};
    for (std::size_t count = 1; count <= index.keyColumns.size(); ++count) {
        // There is one seek query per count of leading key columns, so Seek may give fewer keys
        // than the index has. It compares only those columns with >=.
        text.seek.push_back(select + " WHERE (" + sqlite::NameList(KeyNames(table, index, count)) + ") >= (" +
                            sqlite::ParameterList(count) + ")" + ascending);
    }
    return text;
}

Cursor::Queries::Queries(sqlite3* db, const QueryText& text)
    : first(db, text.first), last(db, text.last), after(db, text.after), before(db, text.before) {
    for (const std::string& seekText : text.seek) seek.emplace_back(db, seekText);
}

Cursor::Cursor(sqlite3* db, const TableShape& table) : db_(db), table_(table) { SetOrder(IndexShape{}); }

void Cursor::SetOrder(const IndexShape& index) {
    index_ = index;
    queries_ = std::make_unique<Queries>(db_, QueryTextFor(table_, index_));
    position_ = Position::None;
}

void Cursor::Fetch(sqlite::Statement& query, Position ifNone) {
    sqlite::StatementRun run(query);
    if (!query.Step()) {
        // Finding no row changes only the position; the held row id and keys stay as they were.
        position_ = ifNone;
        return;
    }
    // The row id follows the key columns in the selected list.
    rowid_ = query.Number(static_cast<int>(index_.keyColumns.size()));
    keyValues_.resize(index_.keyColumns.size());
    for (std::size_t i = 0; i < keyValues_.size(); ++i) keyValues_[i] = query.Text(static_cast<int>(i));
    position_ = Position::OnRecord;
}

void Cursor::BindPosition(sqlite::Statement& query) const {
    for (std::size_t i = 0; i < keyValues_.size(); ++i) query.Bind(static_cast<int>(i + 1), keyValues_[i]);
    query.Bind(static_cast<int>(keyValues_.size() + 1), rowid_);
}

void Cursor::First() { Fetch(queries_->first.Get(), Position::AfterLast); }

void Cursor::Last() { Fetch(queries_->last.Get(), Position::AfterLast); }

void Cursor::Next() {
    switch (position_) {
    case Position::AfterLast: return;
    case Position::None:
    // From no position, or from before the first record, Next starts at the first record.
    case Position::BeforeFirst: First(); return;
    case Position::OnRecord:
    // InGap moves like OnRecord: the held values still mark where the record was.
    case Position::InGap: {
        sqlite::Statement& query = queries_->after.Get();
        BindPosition(query);
        Fetch(query, Position::AfterLast);
        return;
    }
    }
}

void Cursor::Previous() {
    switch (position_) {
    case Position::BeforeFirst: return;
    case Position::None:
    case Position::AfterLast: Last(); return;
    case Position::OnRecord:
    case Position::InGap: {
        sqlite::Statement& query = queries_->before.Get();
        BindPosition(query);
        Fetch(query, Position::BeforeFirst);
        return;
    }
    }
}

void Cursor::Seek(const std::vector<std::string>& keys) {
    if (index_.IsNull()) throw StoreError(StoreMessage::InvalidOnNullIndex);
    if (keys.empty() || keys.size() > index_.keyColumns.size()) throw StoreError(StoreMessage::TypeMismatch);
    sqlite::Statement& query = queries_->seek[keys.size() - 1].Get();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::size_t width = table_.widths[index_.keyColumns[i]];
        // Each key is cut to its column's width: with a width of 5, the key "SMITHSON" seeks as
        // "SMITH".
        query.Bind(static_cast<int>(i + 1), std::string_view(keys[i]).substr(0, width));
    }
    Fetch(query, Position::AfterLast);
}

std::optional<std::int64_t> Cursor::CurrentRow() const {
    // Only a record the cursor stands on gives a row; InGap holds a row id but gives none.
    if (position_ != Position::OnRecord) return std::nullopt;
    return rowid_;
}

void Cursor::Place(std::int64_t rowid, const std::vector<std::string>& values) {
    rowid_ = rowid;
    keyValues_.clear();
    // values holds every described column of the record, and only its key columns are kept.
    for (const std::size_t column : index_.keyColumns) keyValues_.push_back(values[column]);
    position_ = Position::OnRecord;
}

void Cursor::LeaveGap() {
    // The held values stay, so the next Next or Previous finds the neighbours of where this record
    // was.
    if (position_ == Position::OnRecord) position_ = Position::InGap;
}

Cursor::Mark Cursor::Where() const { return Mark{static_cast<int>(position_), rowid_, keyValues_}; }

// Restores a Where mark as it stands, without checking that its record still exists.
void Cursor::Return(const Mark& mark) {
    position_ = static_cast<Position>(mark.position);
    rowid_ = mark.rowid;
    keyValues_ = mark.keyValues;
}

}  // namespace qrvn
