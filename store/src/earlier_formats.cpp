#include "earlier_formats.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"
#include "sqlite_error.h"
#include "sqlite_statement.h"
#include "store/store.h"
#include "table_shape.h"

namespace qrvn {

namespace {

constexpr std::int64_t kFirstFormat = 0;  // format 1 left the user version at 0
constexpr std::int64_t kKeyColumnsFormat = 2;
constexpr std::int64_t kUnfoldedKeysFormat = 3;
// The name a carried table is copied under, free in every store file: no table of the
// store takes a name with a colon (its indexes do, "T:N", but those are no tables).
constexpr const char* kCarriedTable = "qrvn:carried";

bool onlyReads = false;

std::int64_t FormatNumber(std::int64_t formatVersion) { return formatVersion == kFirstFormat ? 1 : formatVersion; }

std::string Cause(std::int64_t formatVersion) {
    return "the file is of an earlier Quorvane's format (" + std::to_string(FormatNumber(formatVersion)) +
           "); a user who may write it brings it to this version's, keeping every row, with: qrvngen --update";
}

std::int64_t UserVersion(sqlite3* db) {
    sqlite::Statement query(db, "PRAGMA user_version");
    sqlite::StatementRun run(query);
    return query.Step() ? query.Number(0) : -1;
}

struct CarriedIndex {
    std::string name;  // as the table's index names it, after "T:"
    bool unique;
    std::vector<std::string> columns;
};

// The store's indexes of table, their columns named as the table's own (a key column
// "C:key" of format 2 as C).
std::vector<CarriedIndex> IndexesOf(sqlite3* db, const std::string& table) {
    const std::string prefix = table + ":";
    sqlite::Statement list(db, "SELECT name, \"unique\" FROM pragma_index_list(?1) WHERE origin = 'c'");
    sqlite::StatementRun listing(list);
    list.Bind(1, table);
    std::vector<CarriedIndex> indexes;
    while (list.Step()) {
        const std::string_view name = list.Text(0);
        if (!name.starts_with(prefix)) continue;  // no index of the store: dropped with the table
        indexes.push_back({std::string(name.substr(prefix.size())), list.Number(1) != 0, {}});
    }
    const std::string keySuffix = KeyColumnName("");
    sqlite::Statement columns(db, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
    for (CarriedIndex& index : indexes) {
        sqlite::StatementRun run(columns);
        columns.Bind(1, prefix + index.name);
        while (columns.Step()) {
            std::string column(columns.Text(0));
            if (column.ends_with(keySuffix)) column.resize(column.size() - keySuffix.size());
            index.columns.push_back(std::move(column));
        }
    }
    return indexes;
}

// Copies table, of format 1 or 2, into a table of this format of the same name, every
// row with its row id, and builds its indexes again.
void CarryTable(sqlite3* db, const std::string& table) {
    // Its columns but the generated ones (pragma table_xinfo's "hidden" other than 0) and
    // a row id named as a column, which the new table names itself.
    constexpr int kOrdinaryColumn = 0;
    sqlite::Statement query(
        db, "SELECT name, type FROM pragma_table_xinfo(?1) WHERE hidden = ?2 AND name <> 'rowid' COLLATE NOCASE ORDER BY cid");
    std::vector<ExistingColumn> columns;
    {
        sqlite::StatementRun run(query);
        query.Bind(1, table);
        query.Bind(2, std::int64_t{kOrdinaryColumn});
        while (query.Step()) columns.push_back({std::string(query.Text(0)), std::string(query.Text(1))});
    }
    const std::vector<CarriedIndex> indexes = IndexesOf(db, table);
    CreateTableOfColumns(db, kCarriedTable, columns);
    TableShape shape{table, {}, {}, {}};
    for (const ExistingColumn& column : columns) shape.columnNames.push_back(column.name);
    const std::string names = sqlite::NameList(shape.columnNames);
    sqlite::Execute(db, ("INSERT INTO " + sqlite::QuotedName(kCarriedTable) + " (rowid, " + names + ") SELECT rowid, " +
                         names + " FROM " + sqlite::QuotedName(table) + " ORDER BY rowid; DROP TABLE " +
                         sqlite::QuotedName(table) + "; ALTER TABLE " + sqlite::QuotedName(kCarriedTable) +
                         " RENAME TO " + sqlite::QuotedName(table))
                            .c_str());
    for (const CarriedIndex& index : indexes) CreateTableIndex(db, shape, index.name, index.unique, index.columns);
}

void CarryTables(sqlite3* db, std::int64_t formatVersion) {
    if (formatVersion == kUnfoldedKeysFormat) {
        // The tables are of this format already: only the keys in the indexes change.
        sqlite::Execute(db, "REINDEX");
        return;
    }
    std::vector<std::string> tables;
    {
        sqlite::Statement query(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        sqlite::StatementRun run(query);
        while (query.Step()) tables.emplace_back(query.Text(0));
    }
    for (const std::string& table : tables) CarryTable(db, table);
}

}  // namespace

void ReadDatabasesOnly() { onlyReads = true; }

bool ReadsDatabasesOnly() { return onlyReads; }

bool IsEarlierFormat(std::int64_t formatVersion) {
    return formatVersion == kFirstFormat || formatVersion == kKeyColumnsFormat || formatVersion == kUnfoldedKeysFormat;
}

void CarryForward(sqlite3* db, std::int64_t formatVersion, int currentVersion) {
    if (onlyReads || sqlite3_db_readonly(db, "main") != 0) throw StoreError(StoreCode::NeedsRepair, Cause(formatVersion));
    try {
        sqlite::Execute(db, "BEGIN IMMEDIATE");
        // Another program may have carried the file forward since this one looked.
        const std::int64_t found = UserVersion(db);
        if (IsEarlierFormat(found)) {
            CarryTables(db, found);
            sqlite::Execute(db, ("PRAGMA user_version=" + std::to_string(currentVersion)).c_str());
        }
        sqlite::Execute(db, "COMMIT");
    } catch (const StoreError& failure) {
        const bool keyRefused = (sqlite3_errcode(db) & 0xFF) == SQLITE_CONSTRAINT;
        sqlite::RollBackIfOpen(db);
        // An index over no column of the table: not as the store of its day made it.
        if (failure.Is(StoreCode::TypeMismatch)) throw StoreError(StoreCode::NeedsRepair);
        if (keyRefused) {
            throw StoreError(StoreCode::NeedsRepair,
                             "the file is of an earlier Quorvane's format (" + std::to_string(FormatNumber(formatVersion)) +
                                 ") and a unique index of it holds keys that this version's text order finds "
                                 "equal: it cannot be brought to this version's format");
        }
        throw;
    }
}

}  // namespace qrvn
