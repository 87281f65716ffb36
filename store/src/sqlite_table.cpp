#include "sqlite_table.h"

#include <sys/stat.h>

#include <optional>

#include "catalog.h"
#include "cursor.h"
#include "database_files.h"
#include "database_path.h"
#include "records.h"
#include "sqlite_file.h"
#include "sqlite_ordered_rows.h"
#include "store/store_error.h"

namespace qrvn {

namespace {

// A table of a store file: its file, its shape, its records and its position.
class SqliteTable : public OpenedTable {
public:
    SqliteTable(std::shared_ptr<SqliteFile> file, TableShape shape)
        : file_(std::move(file)), shape_(std::move(shape)), records_(file_->Connection(), shape_), rows_(*file_, shape_),
          cursor_(rows_, shape_) {}

    void Close() override { file_->CommitGroup(); }
    void CloseQuietly() noexcept override {
        try {
            file_->CommitGroup();
        } catch (...) {
            // Closing goes on: what could not be written is lost either way.
        }
    }

    void SetIndex(const std::string& indexName) override { cursor_.SetOrder(ExistingIndex(indexName)); }
    std::string GetIndex() const override { return cursor_.Order().name; }

    void MoveFirst() override { ForReading().First(); }
    void MoveLast() override { ForReading().Last(); }
    void MoveNext() override { ForReading().Next(); }
    void MovePrevious() override { ForReading().Previous(); }
    bool AtEnd() const override { return cursor_.AtEnd(); }
    bool AtBeginning() const override { return cursor_.AtBeginning(); }
    void SeekGreaterOrEqual(const std::vector<std::string>& keys) override { ForReading().Seek(keys); }

    void ReadRecord(std::string& record) override {
        ForReading();
        if (record.size() != shape_.RecordLength()) throw StoreError(StoreCode::TypeMismatch);
        const std::int64_t rowid = CurrentRow();
        if (const Row* current = cursor_.FreshCurrent()) {
            FillRecord(shape_, *current, record);
            return;
        }
        Row row;
        if (!records_.Read(rowid, row)) throw StoreError(StoreCode::NoCurrentRecord);
        FillRecord(shape_, row, record);
    }

    void InsertRecord(const std::string& record) override {
        Row row{0, ValuesOfRecord(shape_, record)};
        const auto insert = [&] { return records_.Insert(row.values); };
        row.rowid = bulkInsert_ ? file_->GroupedInsert(insert) : file_->Write(insert);
        cursor_.Place(row);
    }

    void UpdateRecord(const std::string& record) override {
        const Row row{CurrentRow(), ValuesOfRecord(shape_, record)};
        if (!file_->Write([&] { return records_.Update(row.rowid, row.values); })) {
            throw StoreError(StoreCode::NoCurrentRecord);
        }
        cursor_.Place(row);
    }

    void DeleteRecord() override {
        const std::int64_t rowid = CurrentRow();
        if (!file_->Write([&] { return records_.Delete(rowid); })) throw StoreError(StoreCode::NoCurrentRecord);
        cursor_.LeaveGap();
    }

    std::uint32_t RecordCount() override {
        file_->BeforeRead();
        return records_.Count();
    }

    void CreateIndex(const std::string& indexName, bool unique, const std::vector<std::string>& columnNames) override {
        if (FindIndexNamed(indexName)) throw StoreError(StoreCode::BadFileMode);
        file_->Write([&] { CreateTableIndex(file_->Connection(), shape_, indexName, unique, columnNames); });
    }

    void DeleteIndex(const std::string& indexName) override {
        const IndexShape index = ExistingIndex(indexName);
        file_->Write([&] { DropIndex(file_->Connection(), index); });
    }

    void HoldSnapshot() override { file_->HoldSnapshot(); }
    void BeginBulkInsert() override { bulkInsert_ = true; }

    Bookmark::Place Where() const override {
        Cursor::Mark mark = cursor_.Where();
        return Bookmark::Place{cursor_.Order().name, mark.position, mark.rowid, std::move(mark.keyValues)};
    }

    void Return(const Bookmark::Place& place) override {
        cursor_.SetOrder(place.index.empty() ? IndexShape{} : ExistingIndex(place.index));
        cursor_.Return({place.position, place.row, place.keys});
    }

private:
    // The cursor, its file made ready for an operation that reads.
    Cursor& ForReading() {
        file_->BeforeRead();
        return cursor_;
    }

    std::int64_t CurrentRow() const {
        const auto rowid = cursor_.CurrentRow();
        if (!rowid) throw StoreError(StoreCode::NoCurrentRecord);
        return *rowid;
    }

    std::optional<IndexShape> FindIndexNamed(const std::string& indexName) {
        file_->BeforeRead();
        return FindIndex(file_->Connection(), shape_, indexName);
    }

    IndexShape ExistingIndex(const std::string& indexName) {
        std::optional<IndexShape> index = FindIndexNamed(indexName);
        if (!index) throw StoreError(StoreCode::IndexNotFound);
        return *index;
    }

    std::shared_ptr<SqliteFile> file_;
    TableShape shape_;
    TableRecords records_;
    SqliteRows rows_;
    Cursor cursor_;
    bool bulkInsert_ = false;
};

// The table's shape in file, the table created first when it is missing.
TableShape ShapeOfTable(SqliteFile& file, const std::string& tableName, const TableDescriptor& layout) {
    file.BeforeRead();
    if (auto shape = FindTable(file.Connection(), tableName, layout)) return *shape;
    file.Write([&] { CreateTable(file.Connection(), tableName, layout); });
    file.BeforeRead();
    if (auto shape = FindTable(file.Connection(), tableName, layout)) return *shape;
    throw StoreError(StoreCode::NeedsRepair);
}

}  // namespace

std::unique_ptr<OpenedTable> OpenSqliteTable(const std::string& path, const std::string& tableName,
                                             const TableDescriptor& layout) {
    std::shared_ptr<SqliteFile> file = SqliteFile::Open(ResolveDatabasePath(path));
    TableShape shape = ShapeOfTable(*file, tableName, layout);
    return std::make_unique<SqliteTable>(std::move(file), std::move(shape));
}

bool SqliteDatabaseExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void DeleteSqliteDatabase(const std::string& path) {
    const std::optional<DatabasePath> where = FindDatabasePath(path);
    if (!where) return;
    if (SqliteFile::IsOpen(*where)) throw StoreError(StoreCode::InUse);
    RemoveDatabase(*where);
}

}  // namespace qrvn
