#pragma once
// What a lookup with options says beyond its rows: a state it cannot know is refused,
// and in the text format a lookup that found nothing says so on standard error, naming
// the closest cities of the state where the city asked for is none of them:
//
//   qrvs: no row for zip code 99999
//   qrvs: no row for city SPRINGFEILD, state IL; the closest in IL: SPRINGFIELD
//
// Failures: a failing store operation throws StoreError; RefuseUnknownState throws
// cmdline::UsageError (BadValue) "unknown state 'ZZ'" for a state that is no code, name
// or abbreviation of a state (search_text::StateCodeOf) and that no row of the table
// has either (a table may hold codes of its own).

#include <string>

#include "qrvs/lookup.h"
#include "store/store.h"

namespace qrvn::quick {

// Throws when criteria asks for a state that neither a reading nor the table knows. Uses
// the table open under handle (its current index changes).
void RefuseUnknownState(TableHandle handle, const Criteria& criteria);

// The line that says criteria found no row ("no row for ..."), with the cities of the
// state that are closest in spelling to the city asked for, where criteria asks for a
// city and a state and the state has no city of that name. Uses the table open under
// handle (its current index changes).
std::string NothingFound(TableHandle handle, const Criteria& criteria);

}  // namespace qrvn::quick
