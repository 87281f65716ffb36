/*
 * Keeps the tables a program has open in a fixed array of slots indexed by handle numbers 1 to
 * 255, and passes each call of the store's interface to the table in its slot. Calls go through
 * Guarded, which turns exhausted memory into InsufficientBuffers, and most also through TableOf,
 * which rejects a number out of range or an empty slot. A count of open write batches, shared by
 * all handles, keeps index changes and bulk inserts from starting while any batch is open.
 * Bookmarks carry a shared place that cannot change.
 */
#include "store/store.h"

#include <array>
#include <memory>
#include <new>

#include "database.h"
#include "opened_table.h"

namespace qrvn {

namespace {

constexpr TableHandle kHighestHandle = 255;

// Slot 0 exists in the array but is never filled, since IsHandleNumber rejects 0.
std::array<std::unique_ptr<OpenedTable>, kHighestHandle + 1>& Handles() {
    // A function-local static, built on first use; each slot owns its table.
    static std::array<std::unique_ptr<OpenedTable>, kHighestHandle + 1> handles;
    return handles;
}

bool IsHandleNumber(TableHandle handle) { return handle >= 1 && handle <= kHighestHandle; }

OpenedTable& TableOf(TableHandle handle) {
    // Both an out-of-range number and an unused slot give BadFileNameOrNumber.
    if (!IsHandleNumber(handle) || !Handles()[handle]) throw StoreError(StoreCode::BadFileNameOrNumber);
    return *Handles()[handle];
}

// Runs an operation, reporting exhausted memory as the store does.
template <typename Operation>
auto Guarded(Operation operation) {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        throw StoreError(StoreCode::InsufficientBuffers);
    }
}

// Runs operation on the table under handle, as Guarded.
template <typename Operation>
auto OnTable(TableHandle handle, Operation operation) {
    return Guarded([&] { return operation(TableOf(handle)); });
}

// How many batches of writes this program has open (WriteBatch).
int& OpenBatches() {
    static int batches = 0;
    return batches;
}

// Runs operation on the table under handle unless a batch is open: an index change or a
// bulk insert is no part of a batch.
template <typename Operation>
auto OutsideBatches(TableHandle handle, Operation operation) {
    // Any open batch blocks this, whichever table it is on.
    if (OpenBatches() > 0) throw StoreError(StoreCode::BadFileMode);
    return OnTable(handle, operation);
}

}  // namespace

Bookmark MakeBookmark(Bookmark::Place place) {
    // Every copy of the bookmark shares this one place, which cannot change.
    return Bookmark(std::make_shared<const Bookmark::Place>(std::move(place)));
}

const Bookmark::Place& PlaceOf(const Bookmark& bookmark) { return *bookmark.place_; }

void OpenTable(const std::string& fileName, const std::string& tableName, TableHandle handle,
               const TableDescriptor& layout) {
    Guarded([&] {
        // Checks run in this order, so a bad number is reported before a taken slot or an empty
        // name; the slot is filled only if opening returns, and stays empty when opening throws.
        if (!IsHandleNumber(handle)) throw StoreError(StoreCode::BadFileNameOrNumber);
        if (Handles()[handle]) throw StoreError(StoreCode::FileAlreadyOpen);
        if (fileName.empty()) throw StoreError(StoreCode::BadFileNameOrNumber);
        Handles()[handle] = OpenDatabaseTable(fileName, tableName, layout);
    });
}

void OpenTableAside(const std::string& fileName, const std::string& tableName, TableHandle handle,
                    const TableDescriptor& layout) {
    Guarded([&] {
        if (!IsHandleNumber(handle)) throw StoreError(StoreCode::BadFileNameOrNumber);
        if (Handles()[handle]) throw StoreError(StoreCode::FileAlreadyOpen);
        if (fileName.empty()) throw StoreError(StoreCode::BadFileNameOrNumber);
        Handles()[handle] = OpenDatabaseTableAside(fileName, tableName, layout);
    });
}

void PutAsideInPlace(const std::string& fileName) {
    Guarded([&] {
        if (fileName.empty()) throw StoreError(StoreCode::BadFileNameOrNumber);
        PutDatabaseAsideInPlace(fileName);
    });
}

void DiscardAside(const std::string& fileName) noexcept {
    // Closes every table before discarding, and any failure of the discard is caught, so this
    // never throws.
    CloseAll();
    try {
        Guarded([&] { DiscardDatabaseAside(fileName); });
    } catch (...) {
        // The next build removes it.
    }
}

WriteBatch::WriteBatch(TableHandle handle) : handle_(handle) {
    // The count rises only after BeginBatch returns, so a batch that failed to begin never blocks
    // index changes.
    OnTable(handle, [](OpenedTable& table) { table.BeginBatch(); });
    ++OpenBatches();
}

WriteBatch::~WriteBatch() {
    // open_ is false once Commit has run, and Commit has already lowered the count.
    if (!open_) return;
    --OpenBatches();
    // A table closed meanwhile has given the batch up already.
    if (IsHandleNumber(handle_) && Handles()[handle_]) Handles()[handle_]->RollBackBatch();
}

void WriteBatch::Commit() {
    if (!open_) throw StoreError(StoreCode::BadFileMode);
    // The batch is marked closed and the count lowered before committing, so a failing commit
    // throws without the destructor rolling back or lowering the count a second time.
    open_ = false;
    --OpenBatches();
    OnTable(handle_, [](OpenedTable& table) { table.CommitBatch(); });
}

void CloseTable(TableHandle handle) {
    Guarded([&] {
        // Called only to check the handle. The table leaves its slot before Close, so the handle
        // is free even when Close throws.
        TableOf(handle);
        const std::unique_ptr<OpenedTable> table = std::move(Handles()[handle]);
        table->Close();
    });
}

void CloseAll() {
    for (std::unique_ptr<OpenedTable>& table : Handles()) {
        if (!table) continue;
        table->CloseQuietly();
        table.reset();
    }
}

void SetIndex(TableHandle handle, const std::string& indexName) {
    OnTable(handle, [&](OpenedTable& table) { table.SetIndex(indexName); });
}

std::string GetIndex(TableHandle handle) {
    return OnTable(handle, [](OpenedTable& table) { return table.GetIndex(); });
}

void MoveFirst(TableHandle handle) {
    OnTable(handle, [](OpenedTable& table) { table.MoveFirst(); });
}

void MoveLast(TableHandle handle) {
    OnTable(handle, [](OpenedTable& table) { table.MoveLast(); });
}

void MoveNext(TableHandle handle) {
    OnTable(handle, [](OpenedTable& table) { table.MoveNext(); });
}

void MovePrevious(TableHandle handle) {
    OnTable(handle, [](OpenedTable& table) { table.MovePrevious(); });
}

// Not Guarded: a bad handle still throws BadFileNameOrNumber from TableOf.
bool AtEnd(TableHandle handle) { return TableOf(handle).AtEnd(); }

bool AtBeginning(TableHandle handle) { return TableOf(handle).AtBeginning(); }

void SeekGreaterOrEqual(TableHandle handle, const std::vector<std::string>& keys) {
    OnTable(handle, [&](OpenedTable& table) { table.SeekGreaterOrEqual(keys); });
}

void ReadRecord(TableHandle handle, std::string& record) {
    OnTable(handle, [&](OpenedTable& table) { table.ReadRecord(record); });
}

void InsertRecord(TableHandle handle, const std::string& record) {
    OnTable(handle, [&](OpenedTable& table) { table.InsertRecord(record); });
}

void UpdateRecord(TableHandle handle, const std::string& record) {
    OnTable(handle, [&](OpenedTable& table) { table.UpdateRecord(record); });
}

void DeleteRecord(TableHandle handle) {
    OnTable(handle, [](OpenedTable& table) { table.DeleteRecord(); });
}

std::uint32_t RecordCount(TableHandle handle) {
    return OnTable(handle, [](OpenedTable& table) { return table.RecordCount(); });
}

void CreateIndex(TableHandle handle, const std::string& indexName, bool unique,
                 const std::vector<std::string>& columnNames) {
    OutsideBatches(handle, [&](OpenedTable& table) { table.CreateIndex(indexName, unique, columnNames); });
}

void DeleteIndex(TableHandle handle, const std::string& indexName) {
    OutsideBatches(handle, [&](OpenedTable& table) { table.DeleteIndex(indexName); });
}

void ReplaceIndex(TableHandle handle, const std::string& indexName, bool unique,
                  const std::vector<std::string>& columnNames) {
    OutsideBatches(handle, [&](OpenedTable& table) { table.ReplaceIndex(indexName, unique, columnNames); });
}

void HoldSnapshot(TableHandle handle) {
    OnTable(handle, [](OpenedTable& table) { table.HoldSnapshot(); });
}

void BeginBulkInsert(TableHandle handle) {
    OutsideBatches(handle, [](OpenedTable& table) { table.BeginBulkInsert(); });
}

Bookmark GetBookmark(TableHandle handle) {
    // The bookmark records the table's current place, which SetBookmark later hands to Return.
    return OnTable(handle, [](OpenedTable& table) { return MakeBookmark(table.Where()); });
}

void SetBookmark(TableHandle handle, const Bookmark& bookmark) {
    OnTable(handle, [&](OpenedTable& table) { table.Return(PlaceOf(bookmark)); });
}

}  // namespace qrvn
