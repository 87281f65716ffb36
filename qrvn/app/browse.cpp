// Next, Previous, Top and Bottom: stepping through the table in the current index's order.

#include "app/commands.h"
#include "app/program_state.h"
#include "app/record_buffer.h"
#include "app/status_line.h"

namespace qrvn::app {

namespace {

void ShowRecordAfterMove() {
    SetStatus(status::Clear);
    ReadRecord(MainTable, RecordBuffer.Bytes());
    ShowRecord();
}

void ShowRanOff(const std::string& endStatus) {
    ClearForm();
    SetStatus(endStatus);
}

void ShowFirstOrLast() {
    if (!AtEnd(MainTable)) ReadRecord(MainTable, RecordBuffer.Bytes());
    ShowRecord();
}

}  // namespace

void Next() {
    MoveNext(MainTable);
    if (AtEnd(MainTable)) {
        ShowRanOff(status::EndOfFile);
    } else {
        ShowRecordAfterMove();
    }
}

void Previous() {
    MovePrevious(MainTable);
    // On an empty table moving back from past the end finds no record and leaves AtEnd
    // set rather than AtBeginning: there is nothing before the beginning either.
    if (AtBeginning(MainTable) || AtEnd(MainTable)) {
        ShowRanOff(status::BeginningOfFile);
    } else {
        ShowRecordAfterMove();
    }
}

void Top() {
    MoveFirst(MainTable);
    ShowFirstOrLast();
}

void Bottom() {
    MoveLast(MainTable);
    ShowFirstOrLast();
}

}  // namespace qrvn::app
