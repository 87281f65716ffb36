#pragma once
// Whether the table open under MainTable has a current record.

namespace qrvn::app {

// False past either end, after a seek that found nothing, after DeleteRecord and right
// after the table was opened or an index made current. Moves nothing and changes
// nothing; store failures other than "No current record" are passed on.
bool HasCurrentRecord();

// When there is no current record: says "No current record" in a box with OK and no
// title and gives false, so that a command can refuse before it touches anything.
bool CurrentRecordOrRefuse();

}  // namespace qrvn::app
