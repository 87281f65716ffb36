#pragma once
// Which rows a QRVS search lists, and in what order: from what it asks (Criteria) to the
// rows handed to a RowWriter.
//
// The index and the rows, by what the search gives (the first that applies):
//   a zip code (--zip) ....... ZIP index, zip code order: the rows whose zip code begins
//                              with it; a city, state or area code given as well only
//                              picks among them
//   an area code (--area-code)  AreaCode index, city order: the rows of that area code
//                              (whose city begins with or equals the city, if one is
//                              given); a state given as well picks among them
//   a bounding state (--state)  STATE index, city order: the rows of that state (whose
//                              city begins with or equals the city, if one is given),
//                              stopping at the next state
//   a city and a state ........ STATE index from the first row at or after that state
//                              and city, for as long as the city begins with (or
//                              equals) the city given, in whatever state: the quick
//                              search as it has always listed
// The listing stops at the first row, in the index's order, outside those rows (the
// text format then says "No More Matches Found"), or at the end of the table.
//
// Forgiving search text: when the city and the state as typed find none of their rows
// (no row in the listing whose state is the state typed, where one is typed; in the
// quick search's own walk the state as the seek takes it, cut to two letters, so
// "Jackson, Mississippi" lists JACKSON, MI as it always has), each of
// their ForgivingAlternatives (search_text/alternatives.h) is tried in turn, and the
// first that finds one is listed in their place; when none does, the text as typed is
// listed as it always was. A search that finds its rows as typed lists exactly what it
// always has.
//
// Failures: a failing store operation throws StoreError (the listing stops where it is).

#include <cstddef>
#include <optional>
#include <string>

#include "qrvs/row_writer.h"
#include "search_text/row_match.h"
#include "store/store.h"

namespace qrvn::quick {

// What a search asks for, in stored text (capitals, trimmed). Absent parts ask nothing.
struct Criteria {
    std::optional<std::string> city;
    search_text::Match cityMatch = search_text::Match::BeginsWith;
    std::optional<std::string> state;
    bool stateBounds = false;  // the listing keeps to the state (--state)
    std::optional<std::string> zipPrefix;
    std::optional<std::string> areaCode;
};

// Lists the rows that criteria asks for from the table open under handle, through
// writer (Begin before the table is positioned, then BeginRows, the rows, NoMoreMatches
// where the listing stops short of the end, End). Gives the number of rows listed. The
// listing also stops once the writer's output has failed: there is no one to show the
// rest to.
std::size_t ListRows(TableHandle handle, const Criteria& criteria, RowWriter& writer);

}  // namespace qrvn::quick
