#include "qrvngen/row_matching.h"

#include <algorithm>
#include <map>

#include "store/zip_table.h"

namespace qrvn {

namespace {

// Removes one record equal to record from rows; false when rows holds none.
bool TakeOne(Records& rows, const std::string& record) {
    const auto found = std::find(rows.begin(), rows.end(), record);
    if (found == rows.end()) return false;
    rows.erase(found);
    return true;
}

// The rows of each zip code, from each of up to three sets of records.
using ZipGroups = std::map<std::string, std::vector<Records>>;

ZipGroups Grouped(const std::vector<const Records*>& sets) {
    ZipGroups groups;
    for (std::size_t set = 0; set < sets.size(); ++set) {
        for (const std::string& record : *sets[set]) {
            std::vector<Records>& group = groups[ZipOf(record)];
            group.resize(sets.size());
            group[set].push_back(record);
        }
    }
    return groups;
}

// Of one zip code: the rows of from that to lacks, and the rows of to that from lacks,
// each in its own order (counted as multisets).
struct GroupDiff {
    Records gone;
    Records come;
    bool Empty() const { return gone.empty() && come.empty(); }
};

GroupDiff Diff(Records from, const Records& to) {
    GroupDiff diff;
    for (const std::string& record : to) {
        if (!TakeOne(from, record)) diff.come.push_back(record);
    }
    diff.gone = std::move(from);
    return diff;
}

// The gone and come rows paired in order as changes; the rest deletions and additions.
std::vector<RowChange> Paired(const GroupDiff& diff) {
    std::vector<RowChange> changes;
    const std::size_t count = std::max(diff.gone.size(), diff.come.size());
    for (std::size_t i = 0; i < count; ++i) {
        RowChange change;
        if (i < diff.gone.size()) change.before = diff.gone[i];
        if (i < diff.come.size()) change.after = diff.come[i];
        changes.push_back(std::move(change));
    }
    return changes;
}

// The plan for one zip code whose shipped rows changed from last to shipped, while the
// table holds table.
void PlanZip(const Records& last, const Records& shipped, const Records& table, UpdatePlan& plan) {
    const GroupDiff users = Diff(last, table);
    Records untouched = last;
    for (const std::string& record : users.gone) TakeOne(untouched, record);
    Records usersAdded = users.come;
    for (RowChange& change : Paired(Diff(last, shipped))) {
        if (change.after && TakeOne(usersAdded, *change.after)) continue;  // users made it already
        if (!change.before || TakeOne(untouched, *change.before)) {
            plan.changes.push_back(std::move(change));
        } else if (change.after) {
            plan.conflicts.push_back({std::move(change), ConflictReason::ChangedByUsers});
        } else if (!users.come.empty()) {
            plan.conflicts.push_back({std::move(change), ConflictReason::ZipChangedByUsers});
        }
    }
}

}  // namespace

std::string ZipOf(const std::string& record) {
    const FieldPlace place = PlaceOf(ZipField::ZipCode);
    return record.substr(place.offset, place.width);
}

std::vector<RowChange> ChangesBetween(const Records& from, const Records& to) {
    std::vector<RowChange> changes;
    for (const auto& [zip, group] : Grouped({&from, &to})) {
        for (RowChange& change : Paired(Diff(group[0], group[1]))) changes.push_back(std::move(change));
    }
    return changes;
}

UpdatePlan PlanUpdate(const std::optional<Records>& lastImport, const Records& shipped, const Records& table) {
    UpdatePlan plan;
    if (!lastImport) {
        for (const auto& [zip, group] : Grouped({&shipped, &table})) {
            const Records& shippedRows = group[0];
            const Records& tableRows = group[1];
            if (shippedRows.empty()) continue;
            if (tableRows.empty()) {
                for (const std::string& record : shippedRows) plan.changes.push_back({std::nullopt, record});
                continue;
            }
            const GroupDiff diff = Diff(tableRows, shippedRows);
            if (diff.Empty()) continue;
            RowChange shown;
            if (!diff.gone.empty()) shown.before = diff.gone.front();
            if (!diff.come.empty()) shown.after = diff.come.front();
            plan.conflicts.push_back({std::move(shown), ConflictReason::NoLastImport});
        }
        return plan;
    }
    for (const auto& [zip, group] : Grouped({&*lastImport, &shipped, &table})) {
        if (Diff(group[0], group[1]).Empty()) continue;
        PlanZip(group[0], group[1], group[2], plan);
    }
    return plan;
}

}  // namespace qrvn
