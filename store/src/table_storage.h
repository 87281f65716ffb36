#pragma once
// What each kind of store provides to a table open on it (indexed_table.h): its records
// by row id, its indexes, and its own discipline of reads and writes. The position, the
// moves and the checks the contract asks for are the indexed table's, the same for
// every kind.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ordered_rows.h"
#include "record_values.h"
#include "table_shape.h"

namespace qrvn {

class TableStorage {
public:
    virtual ~TableStorage() = default;
    TableStorage() = default;
    TableStorage(const TableStorage&) = delete;
    TableStorage& operator=(const TableStorage&) = delete;

    virtual const TableShape& Shape() const = 0;
    // The table's records in the order of its indexes, for the cursor.
    virtual RowSource& Rows() = 0;

    // Call before every operation that reads (a move, a seek, a read, a count, a look
    // for an index).
    virtual void BeforeRead() = 0;
    // Fills row with the record at rowid; false when there is none.
    virtual bool Read(std::int64_t rowid, Row& row) = 0;
    virtual std::uint32_t Count() = 0;
    // The table's index whose name matches indexName, if any.
    virtual std::optional<IndexShape> FindIndex(const std::string& indexName) = 0;

    // Each write is done as the contract says (store.h: on disk when it returns, unless
    // bulk inserts group it). Insert gives the new record's row id; Update and Delete
    // false when there is no record at rowid.
    virtual std::int64_t Insert(const std::vector<std::string>& values) = 0;
    virtual bool Update(std::int64_t rowid, const std::vector<std::string>& values) = 0;
    virtual bool Delete(std::int64_t rowid) = 0;
    virtual void CreateIndex(const std::string& indexName, bool unique, const std::vector<std::string>& columnNames) = 0;
    virtual void DropIndex(const IndexShape& index) = 0;
    // Drops old, when there is one, and creates index indexName, committed as one change.
    virtual void ReplaceIndex(const std::optional<IndexShape>& old, const std::string& indexName, bool unique,
                              const std::vector<std::string>& columnNames) = 0;

    virtual void HoldSnapshot() = 0;
    virtual void BeginBulkInsert() = 0;
    // A batch of writes committed as one (store.h, WriteBatch), on the table's database.
    virtual void BeginBatch() = 0;
    virtual void CommitBatch() = 0;
    virtual void RollBackBatch() noexcept = 0;
    // Writes every change still grouped.
    virtual void Close() = 0;
};

}  // namespace qrvn
