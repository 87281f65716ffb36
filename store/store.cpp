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
    OpenedTable(std::shared_ptr<SqliteFile> openFile, TableShape tableShape)
        : file(std::move(openFile)),
          shape(std::move(tableShape)),
          records(file->Connection(), shape),
          cursor(file->Connection(), shape) {}

    std::shared_ptr<SqliteFile> file;
    TableShape shape;
    TableRecords records;
    Cursor cursor;
    bool bulkInsert = false;
};

std::array<std::unique_ptr<OpenedTable>, kHighestHandle + 1>& Handles() {
    static std::array<std::unique_ptr<OpenedTable>, kHighestHandle + 1> handles;
    return handles;
}

bool IsHandleNumber(TableHandle handle) { return handle >= 1 && handle <= kHighestHandle; }

OpenedTable& TableOf(TableHandle handle) {
    if (!IsHandleNumber(handle) || !Handles()[handle]) throw StoreError(StoreMessage::BadFileNameOrNumber);
    return *Handles()[handle];
}

std::int64_t CurrentRowOf(const OpenedTable& table) {
    const auto rowid = table.cursor.CurrentRow();
    if (!rowid) throw StoreError(StoreMessage::NoCurrentRecord);
    return *rowid;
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
        if (!IsHandleNumber(handle)) throw StoreError(StoreMessage::BadFileNameOrNumber);
        if (Handles()[handle]) throw StoreError(StoreMessage::FileAlreadyOpen);
        if (fileName.empty()) throw StoreError(StoreMessage::BadFileNameOrNumber);
        std::shared_ptr<SqliteFile> file = SqliteFile::Open(fileName);
        TableShape shape = OpenTableShape(file->Connection(), tableName, layout);
        Handles()[handle] = std::make_unique<OpenedTable>(std::move(file), std::move(shape));
    });
}

void CloseTable(TableHandle handle) {
    Guarded([&] {
        TableOf(handle);
        const std::unique_ptr<OpenedTable> table = std::move(Handles()[handle]);
        table->file->CommitGroup();
    });
}

void CloseAll() {
    for (std::unique_ptr<OpenedTable>& table : Handles()) {
        if (!table) continue;
        try {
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
        const auto index = FindIndex(table.file->Connection(), table.shape, indexName);
        if (!index) throw StoreError(StoreMessage::IndexNotFound);
        table.cursor.SetOrder(*index);
    });
}

std::string GetIndex(TableHandle handle) {
    return Guarded([&] { return TableOf(handle).cursor.Order().name; });
}

void MoveFirst(TableHandle handle) {
    Guarded([&] { TableOf(handle).cursor.First(); });
}

void MoveLast(TableHandle handle) {
    Guarded([&] { TableOf(handle).cursor.Last(); });
}

void MoveNext(TableHandle handle) {
    Guarded([&] { TableOf(handle).cursor.Next(); });
}

void MovePrevious(TableHandle handle) {
    Guarded([&] { TableOf(handle).cursor.Previous(); });
}

bool AtEnd(TableHandle handle) { return TableOf(handle).cursor.AtEnd(); }

bool AtBeginning(TableHandle handle) { return TableOf(handle).cursor.AtBeginning(); }

void SeekGreaterOrEqual(TableHandle handle, const std::vector<std::string>& keys) {
    Guarded([&] { TableOf(handle).cursor.Seek(keys); });
}

void ReadRecord(TableHandle handle, std::string& record) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        if (record.size() != table.shape.RecordLength()) throw StoreError(StoreMessage::TypeMismatch);
        if (!table.records.Read(CurrentRowOf(table), record)) throw StoreError(StoreMessage::NoCurrentRecord);
    });
}

void InsertRecord(TableHandle handle, const std::string& record) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        const std::vector<std::string> values = ValuesOfRecord(table.shape, record);
        if (table.bulkInsert) {
            table.file->BeforeGroupedInsert();
        } else {
            table.file->CommitGroup();
        }
        const std::int64_t rowid = table.records.Insert(values);
        if (table.bulkInsert) table.file->AfterGroupedInsert();
        table.cursor.Place(rowid, values);
    });
}

void UpdateRecord(TableHandle handle, const std::string& record) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        const std::vector<std::string> values = ValuesOfRecord(table.shape, record);
        const std::int64_t rowid = CurrentRowOf(table);
        table.file->CommitGroup();
        if (!table.records.Update(rowid, values)) throw StoreError(StoreMessage::NoCurrentRecord);
        table.cursor.Place(rowid, values);
    });
}

void DeleteRecord(TableHandle handle) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        const std::int64_t rowid = CurrentRowOf(table);
        table.file->CommitGroup();
        if (!table.records.Delete(rowid)) throw StoreError(StoreMessage::NoCurrentRecord);
        table.cursor.LeaveGap();
    });
}

std::uint32_t RecordCount(TableHandle handle) {
    return Guarded([&] { return TableOf(handle).records.Count(); });
}

void CreateIndex(TableHandle handle, const std::string& indexName, bool unique,
                 const std::vector<std::string>& columnNames) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        table.file->CommitGroup();
        CreateTableIndex(table.file->Connection(), table.shape, indexName, unique, columnNames);
    });
}

void DeleteIndex(TableHandle handle, const std::string& indexName) {
    Guarded([&] {
        OpenedTable& table = TableOf(handle);
        table.file->CommitGroup();
        DeleteTableIndex(table.file->Connection(), table.shape, indexName);
    });
}

void BeginBulkInsert(TableHandle handle) {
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
        if (bookmark.index.empty()) {
            table.cursor.SetOrder(IndexShape{});
        } else {
            const auto index = FindIndex(table.file->Connection(), table.shape, bookmark.index);
            if (!index) throw StoreError(StoreMessage::IndexNotFound);
            table.cursor.SetOrder(*index);
        }
        table.cursor.Return({bookmark.position, bookmark.row, bookmark.keys});
    });
}

}  // namespace qrvn
