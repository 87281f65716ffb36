/*
 * Opens a store table on a database server and serves the store's calls on it. OpenServerTable
 * takes a connection for the setting, finds the table's shape or creates the table, marks the
 * connection in use and hands a ServerStorage to an IndexedTable. ServerStorage runs reads inside
 * Reading, so a lost session is replaced and the read run again, and runs writes through Checked,
 * which checks the table afresh inside Written along with its row-exclusive lock text. The
 * remaining functions test for, delete and describe the server database a setting names, each
 * handing its connection back to be kept spare.
 */
#include "pg_table.h"

#include <exception>
#include <optional>
#include <string_view>

#include <libpq-fe.h>

#include "earlier_formats.h"
#include "indexed_table.h"
#include "pg_bulk_copy.h"
#include "pg_catalog.h"
#include "pg_connection.h"
#include "pg_ordered_rows.h"
#include "pg_records.h"
#include "store/store_error.h"
#include "table_storage.h"

namespace qrvn {

namespace {

// A table on the server: its connection, its shape, its records. Each write checks the
// table again first (CheckTableUnchanged, pg_catalog.h), under the lock the write takes
// anyway, so that nothing added to it since it was opened runs in the write; so does
// every new session that replaces a lost one, before it reads. Reads are done again on
// a new session when the connection was lost (Connection::Reading), as are the moves
// of the cursor (pg_ordered_rows.h).
class ServerStorage : public TableStorage {
public:
    // records_ and rows_ keep references to *connection_ and shape_, so those members are declared
    // and built before them; lockForWrite_ begins with "; " so it can follow other statement text.
    ServerStorage(std::string setting, std::shared_ptr<pg::Connection> connection, TableShape shape,
                  TableDescriptor layout)
        : setting_(std::move(setting)),
          connection_(std::move(connection)),
          shape_(std::move(shape)),
          layout_(std::move(layout)),
          lockForWrite_("; LOCK TABLE " + connection_->Qualified(shape_.name) + " IN ROW EXCLUSIVE MODE"),
          records_(*connection_, shape_),
          rows_(*connection_, shape_) {
        // The check is keyed by this, and Forget in the destructor removes it before the object
        // goes.
        connection_->OnNewSession(this, [this] { pg::CheckTableUnchanged(*connection_, shape_, layout_); });
    }
    ~ServerStorage() override {
        // The bulk copy is ended first, as it works on *connection_; then the new-session check is
        // forgotten, and only then is the connection released for the setting.
        bulk_.reset();
        connection_->Forget(this);
        pg::Connection::Release(setting_, std::move(connection_));
    }
    ServerStorage(const ServerStorage&) = delete;
    ServerStorage& operator=(const ServerStorage&) = delete;

    const TableShape& Shape() const override { return shape_; }
    RowSource& Rows() override { return rows_; }

    void BeforeRead() override {
        // Inside Reading, so the step is done again on a new session when the connection was lost.
        connection_->Reading([&] { connection_->BeforeRead(); });
    }
    bool Read(std::int64_t rowid, Row& row) override {
        return connection_->Reading([&] { return records_.Read(rowid, row); });
    }
    std::uint32_t Count() override {
        return connection_->Reading([&] { return records_.Count(); });
    }
    std::optional<IndexShape> FindIndex(const std::string& indexName) override {
        return connection_->Reading([&] { return pg::FindIndex(*connection_, shape_, indexName); });
    }

    std::int64_t Insert(const std::vector<std::string>& values) override {
        // While a bulk insert runs, inserts go to the copy without a check per row; Update and
        // Delete still go through Checked.
        if (bulk_) return bulk_->Insert(values);
        return Checked([&] { return records_.Insert(values); });
    }
    bool Update(std::int64_t rowid, const std::vector<std::string>& values) override {
        return Checked([&] { return records_.Update(rowid, values); });
    }
    bool Delete(std::int64_t rowid) override {
        return Checked([&] { return records_.Delete(rowid); });
    }
    void CreateIndex(const std::string& indexName, bool unique, const std::vector<std::string>& columnNames) override {
        pg::CreateTableIndex(*connection_, shape_, indexName, unique, columnNames);
    }
    void DropIndex(const IndexShape& index) override { pg::DropIndex(*connection_, index); }
    void ReplaceIndex(const std::optional<IndexShape>& old, const std::string& indexName, bool unique,
                      const std::vector<std::string>& columnNames) override {
        pg::ReplaceTableIndex(*connection_, shape_, old, indexName, unique, columnNames);
    }

    void HoldSnapshot() override { connection_->HoldSnapshot(); }
    void BeginBulkInsert() override {
        // A second call keeps the copy already begun.
        if (!bulk_) bulk_ = std::make_unique<pg::BulkCopy>(*connection_, shape_, layout_);
    }
    void BeginBatch() override { connection_->BeginBatch(); }
    void CommitBatch() override { connection_->CommitBatch(); }
    void RollBackBatch() noexcept override { connection_->RollBackBatch(); }
    void Close() override {
        // Only a pending bulk copy is finished here; the connection is given back in the
        // destructor.
        if (bulk_) bulk_->Finish();
    }

private:
    template <typename Write>
    auto Checked(Write write) -> decltype(write()) {
        // The check runs inside Written, ahead of the write, so every run of the write is checked
        // first; Checked returns whatever write returns.
        return connection_->Written(
            [&] {
                pg::CheckTableUnchanged(*connection_, shape_, layout_);
                return write();
            },
            lockForWrite_);
    }

    std::string setting_;
    std::shared_ptr<pg::Connection> connection_;
    TableShape shape_;
    TableDescriptor layout_;
    std::string lockForWrite_;
    pg::Records records_;
    pg::Rows rows_;
    std::unique_ptr<pg::BulkCopy> bulk_;
};

// The table's shape on the server, the table created first when it is missing.
TableShape ShapeOfTable(pg::Connection& connection, const std::string& tableName, const TableDescriptor& layout) {
    // A spare connection's session may have ended while it waited: done again on a new one.
    if (auto shape = connection.Reading([&] {
            connection.BeforeRead();
            // Found inside Reading, so a spare connection whose session ended is replaced and the
            // lookup run again.
            return pg::FindTable(connection, tableName, layout, pg::EarlierFormat::CarryForward);
        })) {
        return *shape;
    }
    try {
        pg::CreateTable(connection, tableName, layout);
    } catch (const StoreError& error) {
        // Another program may have created it meanwhile.
        if (!error.Is(StoreCode::BadFileMode)) throw;
    }
    // Looked for again after the create, whether this program or another created the table; if it
    // is still missing the open fails with BadFileMode.
    connection.BeforeRead();
    if (auto shape = pg::FindTable(connection, tableName, layout, pg::EarlierFormat::CarryForward)) return *shape;
    throw StoreError(StoreCode::BadFileMode);
}

}  // namespace

std::unique_ptr<OpenedTable> OpenServerTable(const std::string& setting, const std::string& tableName,
                                             const TableDescriptor& layout) {
    std::shared_ptr<pg::Connection> connection = pg::Connection::For(setting);
    TableShape shape = ShapeOfTable(*connection, tableName, layout);
    // Done only once the shape is known, inside Reading, like the lookup before it.
    connection->Reading([&] { connection->MarkInUse(ReadsDatabasesOnly()); });
    return std::make_unique<IndexedTable>(
        std::make_unique<ServerStorage>(setting, std::move(connection), std::move(shape), layout));
}

bool ServerDatabaseExists(const std::string& setting) {
    try {
        std::shared_ptr<pg::Connection> connection = pg::Connection::For(setting);
        // A stored answer, when there is one, spares a query; otherwise the tables are looked for
        // on the server.
        const std::optional<bool> looked = connection->LookedStoreTables();
        const bool exists = looked ? *looked : connection->Reading([&] { return pg::HasStoreTables(*connection); });
        // The connection is kept spare for the open that usually follows.
        pg::Connection::KeepSpare(setting, std::move(connection));
        return exists;
    } catch (const std::exception&) {
        // The open that follows reports why the server cannot be used.
        return true;
    }
}

void DeleteServerDatabase(const std::string& setting) {
    // Refused with InUse while any table is open on this setting.
    if (pg::Connection::HasOpenTables(setting)) throw StoreError(StoreCode::InUse);
    std::shared_ptr<pg::Connection> connection = pg::Connection::For(setting);
    pg::DropStoreTables(*connection);
    pg::Connection::KeepSpare(setting, std::move(connection));
}

std::string ServerDatabaseLocation(const std::string& setting) {
    char* error = nullptr;
    // Parses the setting into keywords; given is null when the setting does not parse, and the
    // error text is freed at once as only the options are used.
    PQconninfoOption* given = PQconninfoParse(setting.c_str(), &error);
    PQfreemem(error);
    PQconninfoOption* defaults = PQconndefaults();
    // A setting that is neither key=value pairs nor a URI is a database name.
    const bool plainName = given == nullptr && setting.find_first_of("=:/ ") == std::string::npos;
    const auto valueOf = [](const PQconninfoOption* options, std::string_view keyword) -> std::string {
        for (; options != nullptr && options->keyword != nullptr; ++options) {
            // The first option of that keyword with a value set; none gives an empty string.
            if (keyword == options->keyword && options->val != nullptr) return options->val;
        }
        return {};
    };
    std::string location;
    for (const char* keyword : {"host", "port", "dbname"}) {
        // Given host=db and dbname=sales and a default port of 5432, the location reads "host=db
        // port=5432 dbname=sales"; a keyword with no value either way is left out.
        std::string value = plainName && std::string_view(keyword) == "dbname" ? setting : valueOf(given, keyword);
        if (value.empty()) value = valueOf(defaults, keyword);
        if (value.empty()) continue;
        location.append(location.empty() ? "" : " ").append(keyword).append("=").append(value);
    }
    PQconninfoFree(given);
    PQconninfoFree(defaults);
    return location;
}

}  // namespace qrvn
