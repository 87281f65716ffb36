#pragma once
// The position of an open table in the order of its current index (or of the null index:
// storage order, by row id), and the moves and seeks that change it.
//
// The position is the current record's key values and row id, never an open query of
// the database: each query (ordered_rows.h) starts from the held position. A move that
// has to query fetches the next RowSource::ReadAhead() records in its direction, and a
// seek the RowSource::SeekReadAhead() records from where it lands; while the source's
// generation stays the same, the following moves and reads are served from them without
// a query, as they are still what the database holds; so is a seek to the same keys as
// the last seek, while the rows it read are kept. The same cursor serves every kind of
// store.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ordered_rows.h"
#include "record_values.h"
#include "table_shape.h"

namespace qrvn {

class Cursor {
public:
    // Null index current, no position yet.
    Cursor(RowSource& source, const TableShape& table);

    // Makes index current (the null index when index.IsNull()), with no position yet.
    void SetOrder(const IndexShape& index);
    const IndexShape& Order() const { return index_; }

    // Each of these reads the database: the store makes it ready to read first.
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
    // The current record as read ahead, while it is still what the database holds.
    const Row* FreshCurrent() const;

    // The record row (one value per described column) becomes current.
    void Place(const Row& row);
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

    // Takes the count rows a query left in rows_; ascending tells the query's order.
    // Their first becomes current, or when there is none, the position becomes ifNone.
    void Take(std::size_t count, std::size_t limit, bool ascending, Position ifNone);
    // Next (forward) or Previous.
    void Step(bool forward);
    // The current row's place in the order, for the After and Before queries.
    OrderPlace CurrentPlace() const;
    bool Fresh() const { return generation_ == source_.Generation(); }
    const Row& CurrentRowValues() const { return rows_[at_]; }

    RowSource& source_;
    const TableShape& table_;
    IndexShape index_;
    std::unique_ptr<OrderedRows> queries_;
    Position position_ = Position::None;
    // Rows read, in ascending order; rows_[at_] is the current (or deleted) record.
    std::vector<Row> rows_;
    std::size_t at_ = 0;
    // Whether rows_ reaches the first or the last record of the order.
    bool reachesFirst_ = false;
    bool reachesLast_ = false;
    std::uint64_t generation_ = 0;  // of the source when rows_ was read; 0: never fresh
    // The last seek, while rows_ holds what it read from rows_[0] on.
    struct Sought {
        std::vector<std::string> keys;  // as order keys
        bool found;
        bool reachesLast;
        std::uint64_t generation;  // of the source when it was read
    };
    std::optional<Sought> sought_;
};

}  // namespace qrvn
