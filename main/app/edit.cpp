// Add, Update and Delete: writing the field boxes to the table and removing records.

#include "app/commands.h"
#include "app/current_record.h"
#include "app/program_state.h"
#include "app/record_buffer.h"
#include "app/status_line.h"

namespace qrvn::app {

void Add() {
    SetStatus(status::Adding);
    CollectRecord();
    InsertRecord(MainTable, RecordBuffer.Bytes());
    SetStatus(status::Clear);
}

void Update() {
    if (!CurrentRecordOrRefuse()) return;
    SetStatus(status::Updating);
    CollectRecord();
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
