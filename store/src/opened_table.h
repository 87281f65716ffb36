#pragma once
// One table open under a handle, whatever kind of database holds it. store.cpp keeps
// the handles, checks them and hands each operation to the table; a table does the
// operation as store.h describes it, and reports failures as StoreError there.

#include <cstdint>
#include <string>
#include <vector>

#include "store/store.h"

namespace qrvn {

// What a bookmark holds (store.h keeps it opaque): the current index and the place in
// its order, the position kind, the record's row id and its key values.
struct Bookmark::Place {
    std::string index;  // the current index's name; empty for the null index
    int position = 0;
    std::int64_t row = 0;
    std::vector<std::string> keys;
};

// A bookmark holding place, and the place a bookmark holds.
Bookmark MakeBookmark(Bookmark::Place place);
const Bookmark::Place& PlaceOf(const Bookmark& bookmark);

class OpenedTable {
public:
    virtual ~OpenedTable() = default;
    OpenedTable() = default;
    OpenedTable(const OpenedTable&) = delete;
    OpenedTable& operator=(const OpenedTable&) = delete;

    // Writes every change; the table is dropped afterwards, whatever this throws.
    virtual void Close() = 0;
    // Writes every change and never throws (CloseAll).
    virtual void CloseQuietly() noexcept = 0;

    virtual void SetIndex(const std::string& indexName) = 0;
    virtual std::string GetIndex() const = 0;

    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    virtual bool AtEnd() const = 0;
    virtual bool AtBeginning() const = 0;
    virtual void SeekGreaterOrEqual(const std::vector<std::string>& keys) = 0;

    virtual void ReadRecord(std::string& record) = 0;
    virtual void InsertRecord(const std::string& record) = 0;
    virtual void UpdateRecord(const std::string& record) = 0;
    virtual void DeleteRecord() = 0;
    virtual std::uint32_t RecordCount() = 0;

    virtual void CreateIndex(const std::string& indexName, bool unique,
                             const std::vector<std::string>& columnNames) = 0;
    virtual void DeleteIndex(const std::string& indexName) = 0;
    virtual void ReplaceIndex(const std::string& indexName, bool unique,
                              const std::vector<std::string>& columnNames) = 0;

    virtual void HoldSnapshot() = 0;
    virtual void BeginBulkInsert() = 0;
    // A batch of writes (store.h, WriteBatch) on the table's database.
    virtual void BeginBatch() = 0;
    virtual void CommitBatch() = 0;
    virtual void RollBackBatch() noexcept = 0;

    virtual Bookmark::Place Where() const = 0;
    virtual void Return(const Bookmark::Place& place) = 0;
};

}  // namespace qrvn
