#include "sqlite_table.h"

#include <sys/stat.h>

#include <optional>

#include "catalog.h"
#include "indexed_table.h"
#include "database_files.h"
#include "database_path.h"
#include "records.h"
#include "sqlite_file.h"
#include "sqlite_ordered_rows.h"
#include "store/store_error.h"
#include "table_storage.h"

namespace qrvn {

namespace {

// A table of a store file: its file, its shape, its records. In bulk insert mode the
// records inserted are kept (BatchedInserts) until their batch is full and before any
// other operation: each is given its row id at once, counted on from the table's last
// row id as the batch began, which no other program can change while this one holds
// its group open.
class SqliteStorage : public TableStorage {
public:
    SqliteStorage(std::shared_ptr<SqliteFile> file, TableShape shape)
        : file_(std::move(file)),
          shape_(std::move(shape)),
          records_(file_->Connection(), shape_),
          batch_(file_->Connection(), shape_),
          rows_(*file_, shape_) {}

    const TableShape& Shape() const override { return shape_; }
    RowSource& Rows() override { return rows_; }

    void BeforeRead() override {
        WriteKept();
        file_->BeforeRead();
    }
    bool Read(std::int64_t rowid, Row& row) override { return records_.Read(rowid, row); }
    std::uint32_t Count() override { return records_.Count(); }
    std::optional<IndexShape> FindIndex(const std::string& indexName) override {
        return qrvn::FindIndex(file_->CurrentSchema(), shape_, indexName);
    }

    std::int64_t Insert(const std::vector<std::string>& values) override {
        if (!bulkInsert_) {
            WriteKept();
            return file_->Write([&] { return records_.Insert(values); });
        }
        file_->BeginGroup();
        if (batch_.Kept() == 0) nextRowid_ = records_.LastRowid() + 1;
        const std::int64_t rowid = nextRowid_++;
        if (batch_.Add(rowid, values)) WriteKept();
        return rowid;
    }
    bool Update(std::int64_t rowid, const std::vector<std::string>& values) override {
        WriteKept();
        return file_->Write([&] { return records_.Update(rowid, values); });
    }
    bool Delete(std::int64_t rowid) override {
        WriteKept();
        return file_->Write([&] { return records_.Delete(rowid); });
    }
    void CreateIndex(const std::string& indexName, bool unique, const std::vector<std::string>& columnNames) override {
        BuildIndex([&] { CreateTableIndex(file_->Connection(), shape_, indexName, unique, columnNames); });
    }
    void ReplaceIndex(const std::optional<IndexShape>& old, const std::string& indexName, bool unique,
                      const std::vector<std::string>& columnNames) override {
        BuildIndex([&] { ReplaceTableIndex(file_->Connection(), shape_, old, indexName, unique, columnNames); });
    }
    void DropIndex(const IndexShape& index) override {
        WriteKept();
        file_->Write([&] { qrvn::DropIndex(file_->Connection(), index); });
    }

    void HoldSnapshot() override { file_->HoldSnapshot(); }
    void BeginBulkInsert() override {
        bulkInsert_ = true;
        file_->UseBuildCache(true);
    }
    void BeginBatch() override {
        WriteKept();
        file_->BeginBatch();
    }
    void CommitBatch() override { file_->CommitBatch(); }
    void RollBackBatch() noexcept override { file_->RollBackBatch(); }
    void Close() override {
        WriteKept();
        file_->CommitGroup();
    }

private:
    // Runs build, a write that builds an index, with the small page cache of a build.
    template <typename Build>
    void BuildIndex(Build build) {
        WriteKept();
        file_->UseBuildCache(true);
        try {
            file_->Write(build);
        } catch (...) {
            file_->UseBuildCache(bulkInsert_);
            throw;
        }
        file_->UseBuildCache(bulkInsert_);
    }

    // Writes the records kept in bulk insert mode, in their group. They get the row ids
    // they were given only while the first follows the table's last row id: a record
    // this program wrote meanwhile through another handle refuses them, as a row id
    // taken twice would ("Bad file mode"), and they stay kept.
    void WriteKept() {
        const std::size_t rows = batch_.Kept();
        if (rows == 0) return;
        if (records_.LastRowid() != batch_.FirstRowid() - 1) throw StoreError(StoreCode::BadFileMode);
        batch_.Write();
        file_->GroupWritten(rows);
    }

    std::shared_ptr<SqliteFile> file_;
    TableShape shape_;
    TableRecords records_;
    BatchedInserts batch_;
    SqliteRows rows_;
    bool bulkInsert_ = false;
    std::int64_t nextRowid_ = 1;  // in bulk insert mode, the row id of the next insert
};

// The table's shape in file, the table created first when it is missing.
TableShape ShapeOfTable(SqliteFile& file, const std::string& tableName, const TableDescriptor& layout) {
    file.BeforeRead();
    if (auto shape = FindTable(file.CurrentSchema(), tableName, layout)) return *shape;
    file.Write([&] { CreateTable(file.Connection(), tableName, layout); });
    file.BeforeRead();
    if (auto shape = FindTable(file.CurrentSchema(), tableName, layout)) return *shape;
    throw StoreError(StoreCode::NeedsRepair);
}

}  // namespace

std::unique_ptr<OpenedTable> OpenSqliteTable(const std::string& path, const std::string& tableName,
                                             const TableDescriptor& layout) {
    std::shared_ptr<SqliteFile> file = SqliteFile::Open(ResolveDatabasePath(path));
    TableShape shape = ShapeOfTable(*file, tableName, layout);
    return std::make_unique<IndexedTable>(std::make_unique<SqliteStorage>(std::move(file), std::move(shape)));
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
