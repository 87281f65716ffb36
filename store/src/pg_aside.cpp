#include "pg_aside.h"

#include <map>
#include <optional>

#include "pg_catalog.h"
#include "pg_connection.h"
#include "pg_table.h"
#include "pg_table_settings.h"
#include "store/store_error.h"

namespace qrvn {

namespace {

// The high half of the build key: "QRVB".
constexpr std::int64_t kBuildLockClass = 0x51525642;

std::string AsideName(const std::string& tableName) { return tableName + ".build"; }

// The advisory lock key that the program building aside in the connection's schema holds.
std::int64_t BuildKey(const pg::Connection& connection) {
    return (kBuildLockClass << 32) | static_cast<std::int64_t>(connection.SchemaOid());
}

// The tables this program builds aside, by setting, each with its layout.
std::map<std::string, std::map<std::string, TableDescriptor>>& Builds() {
    static std::map<std::string, std::map<std::string, TableDescriptor>> builds;
    return builds;
}

// Every column of the store in a table that a client writes: the row id and the
// described columns (the server computes their keys).
std::string StoreColumns(pg::Connection& connection, const TableShape& table) {
    return connection.Quoted(pg::RowIdColumn) + ", " + pg::QuotedList(connection, table.columnNames);
}

// Gives table the rows and store indexes of built, and drops built.
void MoveRows(pg::Connection& connection, const TableShape& table, const TableShape& built) {
    const std::string target = connection.Qualified(table.name);
    std::string sql = "DELETE FROM " + target;
    const std::map<std::string, pg::StoreIndex> had = pg::StoreIndexes(connection, table);
    const std::map<std::string, pg::StoreIndex> wanted = pg::StoreIndexes(connection, built);
    const auto same = [](const pg::StoreIndex& a, const pg::StoreIndex& b) {
        return a.unique == b.unique && a.columns == b.columns;
    };
    for (const auto& [name, index] : had) {
        const auto match = wanted.find(name);
        if (match == wanted.end() || !same(index, match->second)) sql += "; DROP INDEX " + connection.Qualified(index.stored);
    }
    sql += "; INSERT INTO " + target + " (" + StoreColumns(connection, table) + ") OVERRIDING SYSTEM VALUE SELECT " +
           StoreColumns(connection, built) + " FROM " + connection.Qualified(built.name);
    for (const auto& [name, index] : wanted) {
        const auto match = had.find(name);
        if (match != had.end() && same(index, match->second)) continue;
        sql += "; " + pg::MakeIndexStatement(connection, table, name, index);
    }
    // Row ids go on from the last one moved (1 for an empty table).
    sql += "; SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence(" + connection.Literal(target) + ", " +
           connection.Literal(pg::RowIdColumn) + "), coalesce(max(" + connection.Quoted(pg::RowIdColumn) +
           "), 0) + 1, false) FROM " + target;
    sql += "; DROP TABLE " + connection.Qualified(built.name);
    connection.Execute(sql.c_str());
}

// Drops what stands at table's name (missing, unusable, or carried), gives built that
// name, and then runs carried (statements, or nothing).
void RenameIntoPlace(pg::Connection& connection, const std::string& tableName, const TableShape& built,
                     const std::string& carried = "") {
    std::string sql = "DROP TABLE IF EXISTS " + connection.Qualified(tableName) + "; ALTER TABLE " +
                      connection.Qualified(built.name) + " RENAME TO " + connection.Quoted(tableName);
    TableShape renamed = built;
    renamed.name = tableName;
    for (const auto& [name, index] : pg::StoreIndexes(connection, built)) {
        sql += "; ALTER INDEX " + connection.Qualified(index.stored) + " RENAME TO " +
               connection.Quoted(StoredIndexName(renamed, name));
    }
    if (!carried.empty()) sql += "; " + carried;
    connection.Execute(sql.c_str());
}

// Drops table and gives built its place with all that table carries (pg_table_settings.h):
// true. False, and nothing changed, when table carries anything that cannot be carried,
// when what was carried is not what table had, or when another session holds a lock on
// table (a reader, who would otherwise wait for the commit).
bool TakePlaceOf(pg::Connection& connection, const TableShape& table, const TableShape& built) {
    if (!pg::CarriedSettings(connection, table, built)) return false;
    // Looked at again under the lock, which keeps table's definition as it is until the
    // commit; the lock goes again with the savepoint when the rows are moved instead.
    connection.Execute(("SAVEPOINT \"take place\"; LOCK TABLE " + connection.Qualified(table.name) +
                        " IN ACCESS EXCLUSIVE MODE").c_str());
    if (const std::optional<std::string> carried = pg::CarriedSettings(connection, table, built)) {
        const std::string before = pg::SettingsOf(connection, table.name);
        RenameIntoPlace(connection, table.name, built, *carried);
        if (pg::SettingsOf(connection, table.name) == before) {
            connection.Execute("RELEASE SAVEPOINT \"take place\"");
            return true;
        }
    }
    connection.Execute("ROLLBACK TO SAVEPOINT \"take place\"; RELEASE SAVEPOINT \"take place\"");
    return false;
}

// Gives up the build key that the first OpenServerTableAside took, and keeps connection.
void ReleaseBuildKey(const std::string& setting, std::shared_ptr<pg::Connection> connection) {
    connection->ReleaseKey(BuildKey(*connection));
    pg::Connection::KeepSpare(setting, std::move(connection));
}

}  // namespace

std::unique_ptr<OpenedTable> OpenServerTableAside(const std::string& setting, const std::string& tableName,
                                                  const TableDescriptor& layout) {
    std::map<std::string, TableDescriptor>& builds = Builds()[setting];
    if (!builds.contains(tableName)) {
        std::shared_ptr<pg::Connection> connection = pg::Connection::For(setting);
        if (builds.empty()) {
            // Waits for another build to end: a build whose program was killed holds the
            // key until its server process has ended its statement and noticed.
            connection->TakeKeyAgainstPeers(BuildKey(*connection), "UPDATE");
        }
        connection->WithShortLockWaits([&] {
            pg::RefuseWhileOpenElsewhere(*connection);
            connection->Execute(("DROP TABLE IF EXISTS " + connection->Qualified(AsideName(tableName))).c_str());
        });
        pg::Connection::KeepSpare(setting, std::move(connection));
        builds.emplace(tableName, layout);
    }
    return OpenServerTable(setting, AsideName(tableName), layout);
}

void DropServerTablesAside(const std::string& setting) {
    std::map<std::string, TableDescriptor>& builds = Builds()[setting];
    if (builds.empty()) return;
    std::shared_ptr<pg::Connection> connection = pg::Connection::For(setting);
    connection->WithShortLockWaits([&] {
        for (const auto& [tableName, layout] : builds) {
            connection->Execute(("DROP TABLE IF EXISTS " + connection->Qualified(AsideName(tableName))).c_str());
        }
    });
    builds.clear();
    ReleaseBuildKey(setting, std::move(connection));
}

void PutServerTablesInPlace(const std::string& setting) {
    if (pg::Connection::HasOpenTables(setting)) throw StoreError(StoreCode::FileAlreadyOpen);
    std::map<std::string, TableDescriptor>& builds = Builds()[setting];
    std::shared_ptr<pg::Connection> connection = pg::Connection::For(setting);
    connection->WithShortLockWaits([&] {
        pg::RefuseWhileOpenElsewhere(*connection);
        for (const auto& [tableName, layout] : builds) {
            const std::optional<TableShape> built = pg::FindTable(*connection, AsideName(tableName), layout);
            if (!built) throw StoreError(StoreCode::BadFileNameOrNumber);
            std::optional<TableShape> current;
            try {
                current = pg::FindTable(*connection, tableName, layout, pg::EarlierFormat::CarryForwardEmptied);
            } catch (const StoreError& unusable) {
                if (!unusable.Is(StoreCode::NeedsRepair) && !unusable.Is(StoreCode::TypeMismatch)) throw;
            }
            if (current) {
                if (!TakePlaceOf(*connection, *current, *built)) MoveRows(*connection, *current, *built);
            } else {
                RenameIntoPlace(*connection, tableName, *built);
            }
        }
    });
    builds.clear();
    ReleaseBuildKey(setting, std::move(connection));
}

}  // namespace qrvn
