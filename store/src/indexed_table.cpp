/*
 * Carries out each table operation on a TableStorage while a Cursor holds the position. Every read
 * goes through ForReading, which readies the storage with BeforeRead. A move or seek sets
 * justMoved_, so the ReadRecord right after it can take the row the cursor just fetched instead of
 * reading again. Inserts and updates convert the record into the reused written_ row and place the
 * cursor on it, while a delete leaves a gap in the cursor. Index operations resolve names through
 * the storage, so a name it does not know throws Index not found.
 */
#include "indexed_table.h"

#include <utility>

#include "store/store_error.h"

namespace qrvn {

// Members are built in declaration order: storage_ first, then shape_ bound to its shape, then
// cursor_ over its rows. Reordering the fields would use them before they are built.
IndexedTable::IndexedTable(std::unique_ptr<TableStorage> storage)
    : storage_(std::move(storage)), shape_(storage_->Shape()), cursor_(storage_->Rows(), shape_) {}

void IndexedTable::Close() { storage_->Close(); }

void IndexedTable::CloseQuietly() noexcept {
    try {
        storage_->Close();
    } catch (...) {
        // Closing goes on: what could not be written is lost either way.
    }
}

void IndexedTable::SetIndex(const std::string& indexName) { cursor_.SetOrder(ExistingIndex(indexName)); }

void IndexedTable::MoveFirst() {
    ForReading().First();
    justMoved_ = true;
}

void IndexedTable::MoveLast() {
    ForReading().Last();
    justMoved_ = true;
}

void IndexedTable::MoveNext() {
    ForReading().Next();
    justMoved_ = true;
}

void IndexedTable::MovePrevious() {
    ForReading().Previous();
    justMoved_ = true;
}

void IndexedTable::SeekGreaterOrEqual(const std::vector<std::string>& keys) {
    ForReading().Seek(keys);
    justMoved_ = true;
}

void IndexedTable::ReadRecord(std::string& record) {
    // The record the last move made current, read by it: that move's answer (see the
    // header), unless it is no longer current.
    if (!std::exchange(justMoved_, false) || cursor_.FreshCurrent() == nullptr) ForReading();
    // A record buffer whose length is not the table's record length is refused before any row is
    // read.
    if (record.size() != shape_.RecordLength()) throw StoreError(StoreCode::TypeMismatch);
    const std::int64_t rowid = CurrentRow();
    // Only the row from the move just made is used as it stands. Otherwise the row is read again
    // by its id, and a row gone meanwhile gives No current record.
    if (const Row* current = cursor_.FreshCurrent()) {
        FillRecord(shape_, *current, record);
        return;
    }
    Row row;
    if (!storage_->Read(rowid, row)) throw StoreError(StoreCode::NoCurrentRecord);
    FillRecord(shape_, row, record);
}

void IndexedTable::InsertRecord(const std::string& record) {
    ValuesOfRecord(shape_, record, written_.values);
    written_.rowid = storage_->Insert(written_.values);
    cursor_.Place(written_);
}

void IndexedTable::UpdateRecord(const std::string& record) {
    // The current row is taken first, so without one nothing is converted or written.
    written_.rowid = CurrentRow();
    ValuesOfRecord(shape_, record, written_.values);
    if (!storage_->Update(written_.rowid, written_.values)) throw StoreError(StoreCode::NoCurrentRecord);
    cursor_.Place(written_);
}

void IndexedTable::DeleteRecord() {
    if (!storage_->Delete(CurrentRow())) throw StoreError(StoreCode::NoCurrentRecord);
    cursor_.LeaveGap();
}

std::uint32_t IndexedTable::RecordCount() {
    storage_->BeforeRead();
    return storage_->Count();
}

void IndexedTable::CreateIndex(const std::string& indexName, bool unique, const std::vector<std::string>& columnNames) {
    // A name already in use is refused with Bad file mode rather than replaced.
    if (FindIndexNamed(indexName)) throw StoreError(StoreCode::BadFileMode);
    storage_->CreateIndex(indexName, unique, columnNames);
}

void IndexedTable::DeleteIndex(const std::string& indexName) { storage_->DropIndex(ExistingIndex(indexName)); }

void IndexedTable::ReplaceIndex(const std::string& indexName, bool unique, const std::vector<std::string>& columnNames) {
    storage_->ReplaceIndex(FindIndexNamed(indexName), indexName, unique, columnNames);
}

Bookmark::Place IndexedTable::Where() const {
    Cursor::Mark mark = cursor_.Where();
    return Bookmark::Place{cursor_.Order().name, mark.position, mark.rowid, std::move(mark.keyValues)};
}

void IndexedTable::Return(const Bookmark::Place& place) {
    cursor_.SetOrder(place.index.empty() ? IndexShape{} : ExistingIndex(place.index));
    cursor_.Return({place.position, place.row, place.keys});
}

Cursor& IndexedTable::ForReading() {
    justMoved_ = false;
    storage_->BeforeRead();
    return cursor_;
}

std::int64_t IndexedTable::CurrentRow() const {
    const auto rowid = cursor_.CurrentRow();
    if (!rowid) throw StoreError(StoreCode::NoCurrentRecord);
    return *rowid;
}

std::optional<IndexShape> IndexedTable::FindIndexNamed(const std::string& indexName) {
    storage_->BeforeRead();
    return storage_->FindIndex(indexName);
}

IndexShape IndexedTable::ExistingIndex(const std::string& indexName) {
    std::optional<IndexShape> index = FindIndexNamed(indexName);
    if (!index) throw StoreError(StoreCode::IndexNotFound);
    return *index;
}

}  // namespace qrvn
