/*
 * Holds tables opened under numeric handles and carries out each record, index and bookmark
 * operation on the table a handle names. Each handle from 1 to 255 owns an opened table pairing
 * its shared SQLite file with its shape, its record access and its cursor. Operations that read
 * first call the file's BeforeRead, and writes call BeforeWrite, or the grouped-insert calls
 * during bulk inserts. Every operation but AtEnd and AtBeginning runs through Guarded, which
 * reports memory exhaustion as insufficient buffers and lets every other error pass unchanged.
 */
#include "store/store.h"

#include <array>
#include <memory>
#include <new>

#include "store/catalog.h"
#include "store/cursor.h"
#include "store/records.h"
#include "store/sqlite_file.h"

namespace qrvn {

namespace {

constexpr TableHandle kHighestHandle = 255;

// A table open under a handle: its file, its shape, its records and its position.
struct OpenedTable {
    // Members are initialised in declaration order, so file and shape must stay declared before
    // records and cursor, which are built from them.
    OpenedTable(std::shared_ptr<SqliteFile> openFile, TableShape tableShape)
        : file(std::move(openFile)),
          shape(std::move(tableShape)),
          records(file->Connection(), shape),
          cursor(*file, shape) {}

    sqlite3* Connection() const { return file->Connection(); }

    std::shared_ptr<SqliteFile> file;
    TableShape shape;
    TableRecords records;
    Cursor cursor;
    bool bulkInsert = false;
};

std::array<std::unique_ptr<OpenedTable>, kHighestHandle + 1>& Handles() {
    // Slot 0 exists but is never used: IsHandleNumber accepts only 1 to 255.
    static std::array<std::unique_ptr<OpenedTable>, kHighestHandle + 1> handles;
    return handles;
}

bool IsHandleNumber(TableHandle handle) { return handle >= 1 && handle <= kHighestHandle; }

OpenedTable& TableOf(TableHandle handle) {
    if (!IsHandleNumber(handle) || !Handles()[handle]) throw StoreError(StoreMessage::BadFileNameOrNumber);
    return *Handles()[handle];
}

// The table, its file made ready for an operation that reads.
OpenedTable& ForReading(TableHandle handle) {
    OpenedTable& table = TableOf(handle);
    table.file->BeforeRead();
    return table;
}

std::int64_t CurrentRowOf(const OpenedTable& table) {
    const auto rowid = table.cursor.CurrentRow();
    if (!rowid) throw StoreError(StoreMessage::NoCurrentRecord);
    return *rowid;
}

std::optional<IndexShape> FindIndexOf(OpenedTable& table, const std::string& indexName) {
    table.file->BeforeRead();
    return FindIndex(table.Connection(), table.shape, indexName);
}

IndexShape ExistingIndex(OpenedTable& table, const std::string& indexName) {
    std::optional<IndexShape> index = FindIndexOf(table, indexName);
    if (!index) throw StoreError(StoreMessage::IndexNotFound);
    return *index;
}

// The table's shape in file, the table created first when it is missing.
TableShape ShapeOfTable(SqliteFile& file, const std::string& tableName, const TableDescriptor& layout) {
    // When the table is missing it is created in a write and then looked up again; if it still
    // cannot be found, the file is reported as needing repair.
    file.BeforeRead();
    if (auto shape = FindTable(file.Connection(), tableName, layout)) return *shape;
    file.BeforeWrite();
    CreateTable(file.Connection(), tableName, layout);
    file.BeforeRead();
    if (auto shape = FindTable(file.Connection(), tableName, layout)) return *shape;
    throw StoreError(StoreMessage::NeedsRepair);
}

// Runs an operation, reporting exhausted memory as the store does.
template <typename Operation>
auto Guarded(Operation operation) {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        throw StoreError(StoreMessage::InsufficientBuffers);
    }
}

}  // namespace

void OpenTable(const std::string& fileName, const std::string& tableName, TableHandle handle,
               const TableDescriptor& layout) {
    Guarded([&] {
        // Checks run in this order: handle range, then a handle already in use, then an empty file
        // name, all before any file is opened.
        if (!IsHandleNumber(handle)) throw StoreError(StoreMessage::BadFileNameOrNumber);
        if (Handles()[handle]) throw StoreError(StoreMessage::FileAlreadyOpen);
        if (fileName.empty()) throw StoreError(StoreMessage::BadFileNameOrNumber);
        std::shared_ptr<SqliteFile> file = SqliteFile::Open(fileName);
        TableShape shape = ShapeOfTable(*file, tableName, layout);
        // The slot is filled only after the file opened and the table's shape was found, so a
        // failure leaves the handle free.
        Handles()[handle] = std::make_unique<OpenedTable>(std::move(file), std::move(shape));
    });
}

void CloseTable(TableHandle handle) {
    Guarded([&] {
        // Validates the handle first; moving the table out then empties the slot before
        // committing, so the handle is freed and the table destroyed even when the commit throws.
        TableOf(handle);
        const std::unique_ptr<OpenedTable> table = std::move(Handles()[handle]);
        table->file->CommitGroup();
    });
}

void CloseAll() {
    for (std::unique_ptr<OpenedTable>& table : Handles()) {
        if (!table) continue;
        try {
            // Each open table gets its commit attempt, and its slot is emptied whatever the
            // outcome.
            table->file->CommitGroup();
        } catch (...) {
            // Closing goes on: what could not be written is lost either way.
        }
        table.reset();
    }
}

void SetIndex(TableHandle handle, const std::string& indexName) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        table.cursor.SetOrder(ExistingIndex(table, indexName));
    });
}

std::string GetIndex(TableHandle handle) {
    return Guarded([&] { return TableOf(handle).cursor.Order().name; });
}

void MoveFirst(TableHandle handle) {
    Guarded([&] { ForReading(handle).cursor.First(); });
}

void MoveLast(TableHandle handle) {
    Guarded([&] { ForReading(handle).cursor.Last(); });
}

void MoveNext(TableHandle handle) {
    Guarded([&] { ForReading(handle).cursor.Next(); });
}

void MovePrevious(TableHandle handle) {
    Guarded([&] { ForReading(handle).cursor.Previous(); });
}

bool AtEnd(TableHandle handle) { return TableOf(handle).cursor.AtEnd(); }

bool AtBeginning(TableHandle handle) { return TableOf(handle).cursor.AtBeginning(); }

void SeekGreaterOrEqual(TableHandle handle, const std::vector<std::string>& keys) {
    Guarded([&] { ForReading(handle).cursor.Seek(keys); });
}

void ReadRecord(TableHandle handle, std::string& record) {
    Guarded([&] {
        OpenedTable& table = ForReading(handle);
        // The caller's buffer must already be exactly one record long; it is filled in place.
        if (record.size() != table.shape.RecordLength()) throw StoreError(StoreMessage::TypeMismatch);
        const std::int64_t rowid = CurrentRowOf(table);
        // A current row the cursor still holds fresh is used as it is; otherwise the row is read
        // again by its row id, and a row gone by then counts as no current record.
        if (const Row* current = table.cursor.FreshCurrent()) {
            FillRecord(table.shape, *current, record);
            return;
        }
        Row row;
        if (!table.records.Read(rowid, row)) throw StoreError(StoreMessage::NoCurrentRecord);
        FillRecord(table.shape, row, record);
    });
}

void InsertRecord(TableHandle handle, const std::string& record) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        // Row id 0 is a placeholder until Insert returns the new row's id; the cursor is then
        // placed on the new row.
        Row row{0, ValuesOfRecord(table.shape, record)};
        if (table.bulkInsert) {
            // During a bulk insert the write is grouped with others through the file's
            // grouped-insert calls instead of being written on its own.
            table.file->BeforeGroupedInsert();
        } else {
            table.file->BeforeWrite();
        }
        row.rowid = table.records.Insert(row.values);
        if (table.bulkInsert) table.file->AfterGroupedInsert();
        table.cursor.Place(row);
    });
}

void UpdateRecord(TableHandle handle, const std::string& record) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        // The current row must exist before anything is written; its row id, not anything in
        // record, picks the row to update.
        const Row row{CurrentRowOf(table), ValuesOfRecord(table.shape, record)};
        table.file->BeforeWrite();
        if (!table.records.Update(row.rowid, row.values)) throw StoreError(StoreMessage::NoCurrentRecord);
        table.cursor.Place(row);
    });
}

void DeleteRecord(TableHandle handle) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        const std::int64_t rowid = CurrentRowOf(table);
        table.file->BeforeWrite();
        if (!table.records.Delete(rowid)) throw StoreError(StoreMessage::NoCurrentRecord);
        // After a delete the cursor is left at the gap the removed row leaves.
        table.cursor.LeaveGap();
    });
}

std::uint32_t RecordCount(TableHandle handle) {
    return Guarded([&] { return ForReading(handle).records.Count(); });
}

void CreateIndex(TableHandle handle, const std::string& indexName, bool unique,
                 const std::vector<std::string>& columnNames) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        // An index whose name matches one the table already has is refused with the bad-file-mode
        // error.
        if (FindIndexOf(table, indexName)) throw StoreError(StoreMessage::BadFileMode);
        table.file->BeforeWrite();
        CreateTableIndex(table.Connection(), table.shape, indexName, unique, columnNames);
    });
}

void DeleteIndex(TableHandle handle, const std::string& indexName) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        const IndexShape index = ExistingIndex(table, indexName);
        table.file->BeforeWrite();
        DropIndex(table.Connection(), index);
    });
}

void HoldSnapshot(TableHandle handle) {
    Guarded([&] { TableOf(handle).file->HoldSnapshot(); });
}

void BeginBulkInsert(TableHandle handle) {
    // Only the flag is set; nothing in this file clears it, so it lasts until the handle is
    // closed.
    Guarded([&] { TableOf(handle).bulkInsert = true; });
}

Bookmark GetBookmark(TableHandle handle) {
    return Guarded([&] {
        const Cursor& cursor = TableOf(handle).cursor;
        Cursor::Mark mark = cursor.Where();
        return Bookmark{cursor.Order().name, mark.position, mark.rowid, std::move(mark.keyValues)};
    });
}

void SetBookmark(TableHandle handle, const Bookmark& bookmark) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        // An empty index name in a bookmark restores the null index before the cursor returns to
        // the saved position.
        if (bookmark.index.empty()) {
            table.cursor.SetOrder(IndexShape{});
        } else {
            table.cursor.SetOrder(ExistingIndex(table, bookmark.index));
        }
        table.cursor.Return({bookmark.position, bookmark.row, bookmark.keys});
    });
}

}  // namespace qrvn
