#pragma once
// How the rows of the zip code table are matched with the rows of the last import and
// of the new import files, for an update (qrvngen --update) and for the list of the
// users' changes (qrvngen --changes). Records are compared whole, all 40 characters.
//
// Matching: rows are grouped by zip code (the ZipCode field exactly as stored), since a
// zip code may appear more than once (several cities, or area codes, share it) and no
// other field identifies a row. Within a zip code, rows are counted as a multiset: a
// record that both the last import and the table hold, as many times as both hold it, is
// untouched by users; the rest of the last import's rows of that zip code are the rows
// users changed or deleted, and the rest of the table's the rows users added or changed
// them into. These two rests are paired in their order (the first changed-away row with
// the first row changed to), each pair a change; what is left unpaired is a deletion or
// an addition. A row whose zip code a user changed is a deletion under the old zip code
// and an addition under the new one. The shipped changes are found the same way between
// the last import and the new import files.
//
// Update rules, for each zip code whose shipped rows changed (the rows of zip codes the
// shipped data did not change are never touched):
//   a shipped change r -> a ....... applied (r updated to a) when r is untouched in the
//                                   table; nothing to do when users added a already;
//                                   otherwise a conflict: r was changed or deleted by
//                                   users since the last import
//   a shipped removal of r ........ applied (r deleted) when r is untouched; nothing to do
//                                   when users deleted the zip code's row and added no
//                                   row of it; otherwise a conflict: users changed rows
//                                   of the zip code since the last import
//   a shipped addition a .......... applied (a inserted), or nothing to do when users
//                                   added a already
// So every row a user corrected or added is kept, and no shipped change is applied
// over a user's.
//
// No last import (a database built by an earlier Quorvane, or an empty last import): no
// one can tell a user's correction from older shipped data. The rule then is to lose
// nothing: the shipped rows of a zip code that the table holds no row of are added;
// every other shipped zip code whose rows in the table differ from the shipped ones is
// left as it is and listed as a conflict; the rows of zip codes that the shipped data
// lacks stay, unlisted (no shipped change concerns them); and the new import becomes
// the last import, so that from then on the rows that differ from it count as the
// users'.

#include <optional>
#include <string>
#include <vector>

namespace qrvn {

using Records = std::vector<std::string>;  // 40-character records

// A change of the table: before -> after; a deletion has no after, an addition no
// before.
struct RowChange {
    std::optional<std::string> before;
    std::optional<std::string> after;

    bool operator==(const RowChange&) const = default;
};

// Why a shipped change is not applied.
enum class ConflictReason {
    ChangedByUsers,     // its row was changed or deleted by users since the last import
    ZipChangedByUsers,  // users changed rows of its zip code since the last import
    NoLastImport,       // the table's rows of the zip code differ from the shipped ones,
                        // and no last import tells a correction from older data
};

struct Conflict {
    RowChange shipped;  // the change not applied (NoLastImport: the first differing row of
                        // the table before, the first shipped row of the zip code after)
    ConflictReason reason;
};

struct UpdatePlan {
    std::vector<RowChange> changes;  // to apply to the table, in zip code order
    std::vector<Conflict> conflicts;
};

// The plan of an update of table from lastImport (nothing: none is remembered) to
// shipped, by the rules above.
UpdatePlan PlanUpdate(const std::optional<Records>& lastImport, const Records& shipped, const Records& table);

// The ZipCode field of record, as stored (blank-filled): the key rows are grouped by.
std::string ZipOf(const std::string& record);

// The changes that turn from into to (in zip code order): the users' changes, from the
// last import to the table; or the shipped ones, from the last import to the new import.
std::vector<RowChange> ChangesBetween(const Records& from, const Records& to);

}  // namespace qrvn
