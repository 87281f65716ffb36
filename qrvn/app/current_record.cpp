/*
 * Tests for a current record by reading into a scratch string, so RecordBuffer stays untouched.
 * Only the store's NoCurrentRecord error means false; every other error is rethrown.
 */
#include "app/current_record.h"

#include "app/program_state.h"
#include "app/refusal.h"

namespace qrvn::app {

bool HasCurrentRecord() {
    if (AtEnd(MainTable) || AtBeginning(MainTable)) return false;
    std::string probe(ZipRecordLength, ' ');
    try {
        ReadRecord(MainTable, probe);
    } catch (const StoreError& failure) {
        if (!failure.Is(StoreCode::NoCurrentRecord)) throw;
        return false;
    }
    return true;
}

bool CurrentRecordOrRefuse() {
    if (HasCurrentRecord()) return true;
    Refuse(StoreMessage::NoCurrentRecord);
    return false;
}

}  // namespace qrvn::app
