#pragma once
// What a cursor (cursor.h) asks of the database behind it: the records of one table in
// the order of one index, by keyset queries, and whether records read earlier are still
// what the database holds. Each kind of store answers these its own way; the position,
// the moves and the read-ahead are the cursor's, shared by all.
//
// An index's order is its key columns' order keys (order_key.h) compared as bytes, then
// the row id, which keeps records with equal keys in the order they were inserted; the
// null index's order is the row id alone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "record_values.h"
#include "table_shape.h"

namespace qrvn {

// A record's place in an index's order: the order keys of its values in the index's
// columns (none for the null index), then its row id.
struct OrderPlace {
    std::vector<std::string> keys;
    std::int64_t rowid = 0;
};

// The queries of one index's order. Each fills rows[0, n) with at most limit records
// and returns n; rows grows when it must, and its elements are overwritten so that
// their storage is used again. First and After give records in the order, Last and
// Before against it (the nearest first).
class OrderedRows {
public:
    virtual ~OrderedRows() = default;
    OrderedRows() = default;
    OrderedRows(const OrderedRows&) = delete;
    OrderedRows& operator=(const OrderedRows&) = delete;

    virtual std::size_t First(std::size_t limit, std::vector<Row>& rows) = 0;
    virtual std::size_t Last(std::size_t limit, std::vector<Row>& rows) = 0;
    virtual std::size_t After(const OrderPlace& place, std::size_t limit, std::vector<Row>& rows) = 0;
    virtual std::size_t Before(const OrderPlace& place, std::size_t limit, std::vector<Row>& rows) = 0;
    // The first record whose leading keys.size() key columns (1 to the index's column
    // count) are at or after keys, given as order keys, then the records after it in the
    // order: at most the source's SeekReadAhead() in all.
    virtual std::size_t AtOrAfter(const std::vector<std::string>& keys, std::vector<Row>& rows) = 0;
};

// The records of one table, in the order of any of its indexes.
class RowSource {
public:
    virtual ~RowSource() = default;
    RowSource() = default;
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;

    // The queries of index's order (of the null index when index.IsNull()).
    virtual std::unique_ptr<OrderedRows> InOrderOf(const IndexShape& index) = 0;
    // Changes whenever records read before may no longer be what the database holds:
    // while it stays the same, records read are still current.
    virtual std::uint64_t Generation() const = 0;
    // How many records a move that has to query reads in its direction.
    virtual std::size_t ReadAhead() const = 0;
    // How many records a seek reads: the one it lands on and, beyond one, those after it,
    // which spare the move that usually follows a seek (to see whether the next record
    // matches too) a query of its own. One unless the store finds the next records at
    // no cost worth counting.
    virtual std::size_t SeekReadAhead() const { return 1; }
};

}  // namespace qrvn
