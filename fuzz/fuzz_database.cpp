// Fuzzes opening a database file as found on disk, damaged or not: the input is the
// file QRVN.DBZ. The zip code table is opened, the STATE index made current, a seek
// made as the quick search makes it, and a few records read and moved past, each way.
// Whatever the file holds, the only failure allowed is a StoreError; anything else
// (another exception, a crash, a sanitizer report) is a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/scratch_file.h"
#include "store/store.h"
#include "store/zip_table.h"

namespace {

constexpr qrvn::TableHandle Handle = 1;
constexpr int RecordsRead = 4;

// The log and lock files SQLite may leave beside a database file.
void RemoveCompanions(const std::string& path) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) unlink((path + suffix).c_str());
}

void ReadOn(void (*move)(qrvn::TableHandle), bool (*atLimit)(qrvn::TableHandle)) {
    qrvn::ZipCodeRecord record;
    for (int i = 0; i < RecordsRead && !atLimit(Handle); ++i) {
        qrvn::ReadRecord(Handle, record.Bytes());
        move(Handle);
    }
}

void Exercise(const std::string& path) {
    qrvn::OpenTable(path, qrvn::ZipTableName, Handle, qrvn::ZipTableDescriptor());
    qrvn::RecordCount(Handle);
    qrvn::SetIndex(Handle, "State");
    qrvn::SeekGreaterOrEqual(Handle, {"MI", ""});
    ReadOn(qrvn::MoveNext, qrvn::AtEnd);
    qrvn::MoveLast(Handle);
    ReadOn(qrvn::MovePrevious, qrvn::AtBeginning);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = qrvn::fuzz::ScratchPath(qrvn::DatabaseFileName);
    RemoveCompanions(path);
    qrvn::fuzz::WriteScratchFile(path, data, size);
    try {
        Exercise(path);
    } catch (const qrvn::StoreError&) {
        // The file is damaged or is not the store's: the program would end with the message.
    }
    qrvn::CloseAll();
    return 0;
}
