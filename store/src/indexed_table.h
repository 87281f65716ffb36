#pragma once
// A table open under a handle, on any kind of store (table_storage.h): its position is a
// cursor (cursor.h) over the store's keyset queries, and every operation of
// OpenedTable is done here as store.h describes it, the same for every kind.

#include <memory>

#include "cursor.h"
#include "opened_table.h"
#include "table_storage.h"

namespace qrvn {

class IndexedTable : public OpenedTable {
public:
    explicit IndexedTable(std::unique_ptr<TableStorage> storage);

    void Close() override;
    void CloseQuietly() noexcept override;

    void SetIndex(const std::string& indexName) override;
    std::string GetIndex() const override { return cursor_.Order().name; }

    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override;
    void MovePrevious() override;
    bool AtEnd() const override { return cursor_.AtEnd(); }
    bool AtBeginning() const override { return cursor_.AtBeginning(); }
    void SeekGreaterOrEqual(const std::vector<std::string>& keys) override;

    void ReadRecord(std::string& record) override;
    void InsertRecord(const std::string& record) override;
    void UpdateRecord(const std::string& record) override;
    void DeleteRecord() override;
    std::uint32_t RecordCount() override;

    void CreateIndex(const std::string& indexName, bool unique, const std::vector<std::string>& columnNames) override;
    void DeleteIndex(const std::string& indexName) override;
    void ReplaceIndex(const std::string& indexName, bool unique, const std::vector<std::string>& columnNames) override;

    void HoldSnapshot() override { storage_->HoldSnapshot(); }
    void BeginBulkInsert() override { storage_->BeginBulkInsert(); }
    void BeginBatch() override { storage_->BeginBatch(); }
    void CommitBatch() override { storage_->CommitBatch(); }
    void RollBackBatch() noexcept override { storage_->RollBackBatch(); }

    Bookmark::Place Where() const override;
    void Return(const Bookmark::Place& place) override;

private:
    // The cursor, the store made ready for an operation that reads.
    Cursor& ForReading();
    std::int64_t CurrentRow() const;
    std::optional<IndexShape> FindIndexNamed(const std::string& indexName);
    IndexShape ExistingIndex(const std::string& indexName);

    std::unique_ptr<TableStorage> storage_;
    const TableShape& shape_;
    Cursor cursor_;
    // Whether the last operation was a move or a seek: a ReadRecord right after it (AtEnd
    // and AtBeginning between at most) reads the record that the move read, as it found
    // it, so that a move and the read of its record are one look at the database.
    bool justMoved_ = false;
    // The record being inserted or updated, kept from one write to the next so that
    // its values' room is reused.
    Row written_;
};

}  // namespace qrvn
