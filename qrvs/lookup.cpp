#include "qrvs/lookup.h"

#include <vector>

#include "search_text/alternatives.h"

namespace qrvn::quick {

namespace {

using search_text::FieldMatches;
using search_text::Match;

// The index a search walks and the keys it seeks there.
struct Walk {
    const char* indexName;
    std::vector<std::string> keys;
};

Walk WalkFor(const Criteria& criteria) {
    const std::string city = criteria.city.value_or("");
    if (criteria.zipPrefix) return {"Zip", {*criteria.zipPrefix}};
    if (criteria.areaCode) return {"AreaCode", {*criteria.areaCode, city}};
    return {"State", {criteria.state.value_or(""), city}};
}

bool Matches(const std::optional<std::string>& text, const ZipCodeRecord& record, ZipField field, Match match) {
    return !text || FieldMatches(record.Get(field), *text, match);
}

// Whether the listing goes on at record: it is among the rows the walk covers.
bool InRange(const Criteria& criteria, const ZipCodeRecord& record) {
    if (criteria.zipPrefix) return Matches(criteria.zipPrefix, record, ZipField::ZipCode, Match::BeginsWith);
    const bool cityMatches = Matches(criteria.city, record, ZipField::City, criteria.cityMatch);
    if (criteria.areaCode) return cityMatches && Matches(criteria.areaCode, record, ZipField::AreaCode, Match::Equals);
    if (criteria.stateBounds) return cityMatches && Matches(criteria.state, record, ZipField::State, Match::Equals);
    return cityMatches;
}

// Whether a row in range is listed: the walk's index does not already keep to it.
bool Picked(const Criteria& criteria, const ZipCodeRecord& record) {
    if (criteria.zipPrefix) {
        return Matches(criteria.city, record, ZipField::City, criteria.cityMatch) &&
               Matches(criteria.state, record, ZipField::State, Match::Equals) &&
               Matches(criteria.areaCode, record, ZipField::AreaCode, Match::Equals);
    }
    if (criteria.areaCode) return Matches(criteria.state, record, ZipField::State, Match::Equals);
    return true;
}

// Whether the listing of criteria holds a row of its own: one listed whose state is the
// state asked for, where one is asked for.
bool FindsItsRows(TableHandle handle, const Criteria& criteria) {
    const Walk walk = WalkFor(criteria);
    SeekGreaterOrEqual(handle, walk.keys);
    ZipCodeRecord record;
    for (; !AtEnd(handle); MoveNext(handle)) {
        ReadRecord(handle, record.Bytes());
        if (!InRange(criteria, record)) return false;
        if (Picked(criteria, record)) return Matches(criteria.state, record, ZipField::State, Match::Equals);
    }
    return false;
}

// typed as the store's seek takes it, to judge whether the text as typed finds its
// rows: in the quick search's own walk (a city and a state, no option to bound them) the
// state cut to its column, so "Jackson, Mississippi" finds JACKSON, MI.
Criteria AsSought(const Criteria& typed) {
    Criteria sought = typed;
    if (typed.state && !typed.stateBounds && !typed.zipPrefix && !typed.areaCode) {
        sought.state = search_text::StateAsSought(*typed.state);
    }
    return sought;
}

// The criteria to list: as typed when they find their rows, else the first forgiving
// alternative that does, else as typed.
Criteria Forgiven(TableHandle handle, const Criteria& typed) {
    if (!typed.city && !typed.state) return typed;
    if (FindsItsRows(handle, AsSought(typed))) return typed;
    for (const search_text::CityAndState& alternative :
         search_text::ForgivingAlternatives({typed.city.value_or(""), typed.state.value_or("")})) {
        Criteria tried = typed;
        if (tried.city) tried.city = alternative.city;
        if (tried.state) tried.state = alternative.state;
        if (FindsItsRows(handle, tried)) return tried;
    }
    return typed;
}

}  // namespace

std::size_t ListRows(TableHandle handle, const Criteria& criteria, RowWriter& writer) {
    writer.Begin();
    SetIndex(handle, WalkFor(criteria).indexName);
    const Criteria listed = Forgiven(handle, criteria);
    SeekGreaterOrEqual(handle, WalkFor(listed).keys);
    writer.BeginRows();
    std::size_t count = 0;
    ZipCodeRecord record;
    while (!AtEnd(handle)) {
        ReadRecord(handle, record.Bytes());
        if (!InRange(listed, record)) {
            writer.NoMoreMatches();
            break;
        }
        if (Picked(listed, record)) {
            writer.Row(record);
            ++count;
            if (writer.OutputFailed()) return count;
        }
        MoveNext(handle);
    }
    writer.End();
    return count;
}

}  // namespace qrvn::quick
