#include "qrvngen/update_run.h"

#include <string>

#include "qrvngen/build_run.h"
#include "qrvngen/import_rows.h"
#include "qrvngen/last_import.h"
#include "qrvngen/table_rows.h"
#include "qrvs/row_writer.h"
#include "store/store.h"
#include "store/zip_table.h"

namespace qrvn {

namespace {

// Makes current a record of the table under handle equal to record, found through the
// ZIP index that both tables have; "No current record" when there is none (inside the
// batch no other program can have removed it).
void PositionOn(TableHandle handle, const std::string& record) {
    const std::string zip = ZipOf(record);
    SetIndex(handle, GeneratorIndexes().front().name);
    std::string current(ZipRecordLength, ' ');
    for (SeekGreaterOrEqual(handle, {zip}); !AtEnd(handle); MoveNext(handle)) {
        ReadRecord(handle, current);
        if (TextCompare(ZipOf(current), zip) != 0) break;
        if (current == record) return;
    }
    throw StoreError(StoreCode::NoCurrentRecord);
}

void Apply(TableHandle handle, const RowChange& change) {
    if (!change.before) return InsertRecord(handle, *change.after);
    PositionOn(handle, *change.before);
    if (change.after) {
        UpdateRecord(handle, *change.after);
    } else {
        DeleteRecord(handle);
    }
}

// The last import of a database built before it was kept has no index yet; made before
// the batch, which holds no index change. Another update may make it at the same moment:
// then this one's fails, and the index is there.
void GiveLastImportItsIndex() {
    try {
        SetIndex(LastImportTableHandle, LastImportIndex);
    } catch (const StoreError& missing) {
        if (!missing.Is(StoreCode::IndexNotFound)) throw;
        try {
            CreateIndex(LastImportTableHandle, LastImportIndex, false, GeneratorIndexes().front().columns);
        } catch (const StoreError&) {
            SetIndex(LastImportTableHandle, LastImportIndex);
        }
    }
}

// The zip code of record as ShownRow shows it.
std::string ShownZip(const std::string& record) {
    const std::string row = ShownRow(record);
    return row.substr(0, row.find('|'));
}

std::string ShownOrNone(const std::optional<std::string>& record) { return record ? ShownRow(*record) : "none"; }

std::string ConflictLine(const Conflict& conflict) {
    const RowChange& shipped = conflict.shipped;
    switch (conflict.reason) {
    case ConflictReason::ChangedByUsers:
        return "Not applied: change of " + ShownRow(*shipped.before) + " to " + ShownRow(*shipped.after) +
               ": the row was changed or deleted by users since the last import";
    case ConflictReason::ZipChangedByUsers:
        return "Not applied: removal of " + ShownRow(*shipped.before) + ": users changed rows of zip code " +
               ShownZip(*shipped.before) + " since the last import";
    case ConflictReason::NoLastImport: {
        const std::string& either = shipped.before ? *shipped.before : *shipped.after;
        return "Not applied: rows of zip code " + ShownZip(either) + " (table " + ShownOrNone(shipped.before) + ", shipped " +
               ShownOrNone(shipped.after) + "): no last import tells a correction from older data";
    }
    }
    return {};
}

}  // namespace

void RunUpdate() {
    // The shipped rows are the administrator's, as a rebuild is: a user who may edit the
    // table but not replace it (a member of the installation's group) changes nothing.
    if (!MayReplaceDatabase(DatabasePath())) {
        throw StoreError(StoreCode::BadFileMode, "only a user who may rebuild the database updates it");
    }
    const Records shipped = ImportRecords();
    OpenZipAndLastImport(DatabasePath());
    GiveLastImportItsIndex();
    WriteBatch batch(ZipTableHandle);
    const Records table = AllRecords(ZipTableHandle);
    const Records last = AllRecords(LastImportTableHandle);
    const UpdatePlan plan = PlanUpdate(last.empty() ? std::nullopt : std::optional<Records>(last), shipped, table);
    for (const RowChange& change : plan.changes) Apply(ZipTableHandle, change);
    for (const RowChange& change : ChangesBetween(last, shipped)) Apply(LastImportTableHandle, change);
    batch.Commit();
    CloseAll();

    int added = 0, changed = 0, removed = 0;
    for (const RowChange& change : plan.changes) (!change.before ? added : !change.after ? removed : changed)++;
    for (const Conflict& conflict : plan.conflicts) quick::WriteData(ConflictLine(conflict) + "\n");
    quick::WriteData("Update: " + std::to_string(added) + " added, " + std::to_string(changed) + " changed, " +
                     std::to_string(removed) + " removed, " + std::to_string(plan.conflicts.size()) +
                     " not applied\n");
}

}  // namespace qrvn
