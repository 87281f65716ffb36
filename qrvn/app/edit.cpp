// Add, Update and Delete: writing the field boxes to the table and removing records.

#include "app/commands.h"
#include "app/current_record.h"
#include "app/program_state.h"
#include "app/record_buffer.h"
#include "app/refusal.h"
#include "app/status_line.h"

// A write the store refuses (this user may only read) leaves the window as it was, with
// the store's message in a box (WriteOrRefuse).

namespace qrvn::app {

namespace {

// Collects the field boxes and writes them with write, the status line showing shown
// meanwhile. Nothing is stored when a box holds a control character (CollectRecord says
// so) or when the store refuses the write (WriteOrRefuse).
void CollectAndWrite(const std::string& shown, void (*write)(TableHandle, const std::string&)) {
    WriteOrRefuse([&] {
        SetStatus(shown);
        if (CollectRecord()) write(MainTable, RecordBuffer.Bytes());
        SetStatus(status::Clear);
    });
}

}  // namespace

void Add() { CollectAndWrite(status::Adding, InsertRecord); }

void Update() {
    if (!CurrentRecordOrRefuse()) return;
    CollectAndWrite(status::Updating, UpdateRecord);
}

void Delete() {
    if (!CurrentRecordOrRefuse()) return;
    const bool deleted = WriteOrRefuse([] {
        SetStatus(status::Deleting);
        DeleteRecord(MainTable);
    });
    if (!deleted) return;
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
