#pragma once
// The position of an open table in the order of its current index (or of the null index:
// storage order, by row id), and the moves and seeks that change it.
//
// The position is held as the current record's key values and row id, never as an
// open SQLite statement: each move is one query that starts from the held position, so
// no read lock or snapshot outlives an operation and every move sees the changes other
// programs committed before it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/catalog.h"
#include "store/sqlite_statement.h"

namespace qrvn {

class Cursor {
public:
    // Null index current, no position yet.
    Cursor(sqlite3* db, const TableShape& table);

    // Makes index current (the null index when index.IsNull()), with no position yet.
    void SetOrder(const IndexShape& index);
    const IndexShape& Order() const { return index_; }

    void First();
    void Last();
    // From no position (or AtBeginning) as First; from AtEnd nothing changes.
    void Next();
    // From no position (or AtEnd) as Last; from AtBeginning nothing changes.
    void Previous();
    // keys: one per leading key column (1 to the index's column count, "Type mismatch"
    // otherwise), each cut to its column's width.
    void Seek(const std::vector<std::string>& keys);

    bool AtEnd() const { return position_ == Position::AfterLast; }
    bool AtBeginning() const { return position_ == Position::BeforeFirst; }
    // The current record's row id, if a record is current.
    std::optional<std::int64_t> CurrentRow() const;

    // The record at rowid, holding values (one per described column), becomes current.
    void Place(std::int64_t rowid, const std::vector<std::string>& values);
    // The current record is gone: none is current, and Next and Previous go on from
    // where it was.
    void LeaveGap();

    // The position alone, to put back later on the same order.
    struct Mark {
        int position = 0;
        std::int64_t rowid = 0;
        std::vector<std::string> keyValues;
    };
    Mark Where() const;
    void Return(const Mark& mark);

private:
    enum class Position { None, BeforeFirst, AfterLast, OnRecord, InGap };

    struct QueryText {
        std::string first, last, after, before;
        std::vector<std::string> seek;
    };
    static QueryText QueryTextFor(const TableShape& table, const IndexShape& index);

    struct Queries {
        Queries(sqlite3* db, const QueryText& text);
        sqlite::LazyStatement first;
        sqlite::LazyStatement last;
        sqlite::LazyStatement after;
        sqlite::LazyStatement before;
        std::vector<sqlite::LazyStatement> seek;  // by the number of keys less one
    };

    // Runs a move query that is already bound: its row becomes current, or when there
    // is none, the position becomes ifNone.
    void Fetch(sqlite::Statement& query, Position ifNone);
    // Binds the held key values and row id, for the after and before queries.
    void BindPosition(sqlite::Statement& query) const;

    sqlite3* db_;
    const TableShape& table_;
    IndexShape index_;
    std::unique_ptr<Queries> queries_;
    Position position_ = Position::None;
    std::int64_t rowid_ = 0;
    std::vector<std::string> keyValues_;  // of the current index's key columns
};

}  // namespace qrvn
