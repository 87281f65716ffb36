#pragma once
// The records of a table on the server in the order of its indexes (ordered_rows.h), read
// by keyset queries on the key columns and the row id, each prepared on the connection
// when it is first run. Records read stay current only while the connection holds a
// snapshot; so a move or a seek reads ahead then, and reads the one record it needs
// otherwise.
// A query whose connection was lost is run once more on a new session (Connection::Reading).

#include <memory>

#include "ordered_rows.h"
#include "pg_connection.h"
#include "table_shape.h"

namespace qrvn::pg {

class Rows : public RowSource {
public:
    Rows(Connection& connection, const TableShape& table) : connection_(connection), table_(table) {}

    std::unique_ptr<OrderedRows> InOrderOf(const IndexShape& index) override;
    std::uint64_t Generation() const override { return connection_.Generation(); }
    std::size_t ReadAhead() const override;
    // As ReadAhead: the records after the one a seek lands on spare the moves of a listing
    // their queries.
    std::size_t SeekReadAhead() const override;

private:
    Connection& connection_;
    const TableShape& table_;
};

}  // namespace qrvn::pg
