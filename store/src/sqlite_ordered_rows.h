#pragma once
// The records of a table of a store file in the order of its indexes (ordered_rows.h),
// read by keyset queries on an index's key expression (catalog.h) and the row id, each
// statement prepared when it is first used. Records read stay current while the file's
// generation (sqlite_file.h) stays the same.

#include <memory>

#include "ordered_rows.h"
#include "sqlite_file.h"
#include "table_shape.h"

namespace qrvn {

class SqliteRows : public RowSource {
public:
    SqliteRows(SqliteFile& file, const TableShape& table) : file_(file), table_(table) {}

    std::unique_ptr<OrderedRows> InOrderOf(const IndexShape& index) override;
    std::uint64_t Generation() const override { return file_.Generation(); }
    std::size_t ReadAhead() const override;
    std::size_t SeekReadAhead() const override;

private:
    SqliteFile& file_;
    const TableShape& table_;
};

}  // namespace qrvn
