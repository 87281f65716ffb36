// Add, Update and Delete: writing the field boxes to the table and removing records.

#include "app/commands.h"
#include "app/current_record.h"
#include "app/program_state.h"
#include "app/record_buffer.h"
#include "app/status_line.h"

namespace qrvn::app {

void Add() {
    SetStatus(status::Adding);
    if (!CollectRecord()) {  // a box holds a control character: refused, nothing stored
        SetStatus(status::Clear);
        return;
    }
    InsertRecord(MainTable, RecordBuffer.Bytes());
    SetStatus(status::Clear);
}

void Update() {
    if (!CurrentRecordOrRefuse()) return;
    SetStatus(status::Updating);
    if (!CollectRecord()) {  // a box holds a control character: refused, nothing stored
        SetStatus(status::Clear);
        return;
    }
    UpdateRecord(MainTable, RecordBuffer.Bytes());
    SetStatus(status::Clear);
}

void Delete() {
    if (!CurrentRecordOrRefuse()) return;
    SetStatus(status::Deleting);
    DeleteRecord(MainTable);
    MoveNext(MainTable);
    if (AtEnd(MainTable)) {
        ClearForm();
        SetStatus(status::EndOfFile);
        return;
    }
    ReadRecord(MainTable, RecordBuffer.Bytes());
    ClearForm();
    ShowRecord();
    SetStatus(status::Clear);
}

}  // namespace qrvn::app
