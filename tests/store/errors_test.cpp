// Every failure the store reports, with its exact message.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/full_disk_vfs.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;

// Each test drives the store's calls into one failure and compares the message it reports, and
// where a file is involved, checks that the file's bytes or rows are as the test expects
// afterwards. Errors seeds a table on kHandle through Open. DamagedFile applies each case's damage
// to File(), reads the bytes, then opens and reads the file through FailureUsing. DiskFull and
// MemoryExhausted install the full-disk hook or SQLite's heap limit inside the lambda given to
// InChild and compare the failure text it returns.
class Errors : public ZipTableTest {};

// Handles 0, -1 and 256 lie outside 1 to 255; 2 and 255 are in range but not open. All 18
// operations are tried on all five handles, 90 checks, and each must give BadFileNameOrNumber.
TEST_F(Errors, HandlesOutsideOneTo255OrNotOpen) {
    Open({"1|NY|A|1"});
    // One blank record buffer shared by reference by the read, insert and update lambdas, so each
    // gets a record of the right length.
    std::string record(ZipRecordLength, ' ');
    // Calls that return void are listed as they are; calls that return a value are wrapped in
    // lambdas that drop it.
    const std::vector<std::function<void(TableHandle)>> operations = {
        CloseTable, MoveFirst, MoveLast, MoveNext, MovePrevious, DeleteRecord, BeginBulkInsert,
        [](TableHandle h) { AtEnd(h); }, [](TableHandle h) { AtBeginning(h); }, [](TableHandle h) { GetIndex(h); },
        [](TableHandle h) { RecordCount(h); }, [](TableHandle h) { SetIndex(h, "ZIP"); },
        [](TableHandle h) { SeekGreaterOrEqual(h, {"1"}); }, [&](TableHandle h) { ReadRecord(h, record); },
        [&](TableHandle h) { InsertRecord(h, record); }, [&](TableHandle h) { UpdateRecord(h, record); },
        [](TableHandle h) { CreateIndex(h, "X", false, {"City"}); }, [](TableHandle h) { DeleteIndex(h, "ZIP"); }};
    for (const TableHandle handle : {0, -1, 2, 255, 256}) {
        for (std::size_t i = 0; i < operations.size(); ++i) {
            EXPECT_EQ(FailureOf([&] { operations[i](handle); }), StoreMessage::BadFileNameOrNumber)
                << "operation " << i << " on handle " << handle;
        }
    }
    // None of the failed calls reached the open table: its one row is still there.
    EXPECT_EQ(RecordCount(kHandle), 1u);
}

TEST_F(Errors, OpeningRefusesHandlesInUseAndBadNames) {
    Open({});
    const std::string file = File().string();
    // kHandle is still open from Open, so a second open on it is refused as already open.
    EXPECT_EQ(FailureOf([&] { OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor()); }),
              StoreMessage::FileAlreadyOpen);
    EXPECT_EQ(FailureOf([&] { OpenTable(file, ZipTableName, 0, ZipTableDescriptor()); }),
              StoreMessage::BadFileNameOrNumber);
    EXPECT_EQ(FailureOf([&] { OpenTable(file, ZipTableName, 256, ZipTableDescriptor()); }),
              StoreMessage::BadFileNameOrNumber);
    // An empty file name with a free handle gives the same message as a bad handle.
    EXPECT_EQ(FailureOf([&] { OpenTable("", ZipTableName, 2, ZipTableDescriptor()); }),
              StoreMessage::BadFileNameOrNumber);
    if (!OnServer()) {  // the server store uses no file name
        const fs::path missingFolder = File().parent_path() / "no such folder" / DatabaseFileName;
        try {
            OpenTable(missingFolder.string(), ZipTableName, 2, ZipTableDescriptor());
            ADD_FAILURE() << "opened in a missing folder";
        } catch (const StoreError& failure) {
            // The message, and what failed as the cause.
            EXPECT_EQ(failure.Described(), std::string(StoreMessage::BadFileNameOrNumber) + ": the folder " +
                                               missingFolder.parent_path().string() + " is not there");
        }
        // The failed open must not have created the missing folder.
        EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
    }
    CloseTable(kHandle);
    // Closing kHandle a second time fails, and the next line shows that the first close freed it.
    EXPECT_EQ(FailureOf([] { CloseTable(kHandle); }), StoreMessage::BadFileNameOrNumber);
    OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor());  // the handle is free again
}

TEST_F(Errors, CloseAllClosesEveryTableAndNeverFails) {
    Open({"1|NY|A|1"});
    OpenTable(File().string(), ZipTableName, 200, ZipTableDescriptor());
    CloseAll();
    // A second CloseAll, with nothing open, must not throw.
    CloseAll();
    EXPECT_EQ(FailureOf([] { RecordCount(kHandle); }), StoreMessage::BadFileNameOrNumber);
    EXPECT_EQ(FailureOf([] { RecordCount(200); }), StoreMessage::BadFileNameOrNumber);
}

// No move is made after opening, so there is no current record; all three calls must fail, and the
// row count stays 1.
TEST_F(Errors, NoCurrentRecordForReadUpdateAndDelete) {
    Open({"1|NY|A|1"});
    std::string record = RecordOf("2|NY|B|1").Bytes();
    const std::vector<std::function<void()>> operations = {[&] { ReadRecord(kHandle, record); },
                                                           [&] { UpdateRecord(kHandle, record); },
                                                           [] { DeleteRecord(kHandle); }};
    for (const auto& operation : operations) EXPECT_EQ(FailureOf(operation), StoreMessage::NoCurrentRecord);
    EXPECT_EQ(RecordCount(kHandle), 1u);
}

// Writes bytes as the whole of file.
void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The default-constructed iterator is the end of stream, so the whole file is read.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first failure of opening file and reading all of it through the store.
std::string FailureUsing(const fs::path& file) {
    const std::string failure = FailureOf([&] {
        OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
        SetIndex(1, "STATE");
        ZipsForward(1);
        ZipsBackward(1);
        RecordCount(1);
        InsertRecord(1, RecordOf("1|NY|A|1").Bytes());
    });
    CloseAll();
    return failure;
}

std::vector<std::string> ManyRows(int count) {
    std::vector<std::string> rows;
    // Zip codes count up from 10000; for example, count 3 gives 10000, 10001 and 10002, with
    // cities CITY 0 to CITY 2.
    for (int i = 0; i < count; ++i) rows.push_back(std::to_string(10000 + i) + "|NY|CITY " + std::to_string(i) + "|212");
    return rows;
}

struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> damage;
};

class DamagedFile : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, NeedsRepairAndStaysAsItWas) {
    const fs::path file = File();
    GetParam().damage(file);
    // The bytes are read after the damage, so the check below shows that the store's attempt wrote
    // nothing.
    const std::string before = ReadFile(file);
    EXPECT_EQ(FailureUsing(file), StoreMessage::NeedsRepair);
    EXPECT_EQ(ReadFile(file), before);
}

// A plain SQLite file with the store's table name and columns, but not made by the store.
void MakeForeignDatabase(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE QorvInfo (ZipCode CHAR(10), State CHAR(2), City CHAR(25), AreaCode CHAR(3));"
                           "INSERT INTO QorvInfo VALUES ('1', 'NY', 'A', '1');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// A file of the store's making whose header's user version names a later format (the
// store has sealed its pages, so only the format is wrong). Files of earlier formats
// are brought forward (earlier_formats_test.cpp).
void MakeLaterFormat(const fs::path& file) {
    MakeZipDatabase(file, ManyRows(10));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version=5", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamageCase{"Empty", [](const fs::path& file) { WriteFile(file, ""); }},
        DamageCase{"Garbage", [](const fs::path& file) { WriteFile(file, std::string(10000, '\x5a')); }},
        DamageCase{"TextFile", [](const fs::path& file) { WriteFile(file, "00501|NY|HOLTSVILLE|631\r\n"); }},
        DamageCase{"ForeignSqlite", MakeForeignDatabase},
        DamageCase{"LaterFormat", MakeLaterFormat},
        DamageCase{"Truncated",
                   [](const fs::path& file) {
                       // 3000 rows make the file span many pages, so halving its size cuts pages
                       // away and not just free space.
                       MakeZipDatabase(file, ManyRows(3000));
                       fs::resize_file(file, fs::file_size(file) / 2);
                   }},
        DamageCase{"HeaderOverwritten",
                   [](const fs::path& file) {
                       MakeZipDatabase(file, ManyRows(10));
                       std::string bytes = ReadFile(file);
                       // The 16 bytes replaced are the length of SQLite's header string.
                       bytes.replace(0, 16, "not a database!!");
                       WriteFile(file, bytes);
                   }},
        DamageCase{"PagesOverwritten",
                   [](const fs::path& file) {
                       MakeZipDatabase(file, ManyRows(3000));
                       std::string bytes = ReadFile(file);
                       // At each 4096-byte step after the first, 64 bytes become 0xee; the first
                       // 4096 bytes, header included, are left whole.
                       for (std::size_t at = 4096; at < bytes.size(); at += 4096) bytes.replace(at, 64, 64, '\xee');
                       WriteFile(file, bytes);
                   }}),
    CaseName());

class DiskFull : public StoreTest {};

TEST_F(DiskFull, ReportedWhenTheDiskRefusesAWriteAndWhatWasWrittenStays) {
    const fs::path file = File();
    MakeZipDatabase(file, {});
    const std::string failure = InChild([&] {
        // The hook refuses writes past 262144 bytes, so the 100000 inserts run into it long before
        // they finish.
        InstallFullDisk(256 * 1024);
        OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
        return FailureOf([] {
            for (int i = 0; i < 100000; ++i) InsertRecord(1, RecordOf(std::to_string(i) + "|NY|SOME CITY NAME|212").Bytes());
        });
    });
    EXPECT_EQ(failure, StoreMessage::DiskFull);
    // Reopened in this process after the failure, the table still holds the rows written before
    // the disk refused.
    OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
    EXPECT_GT(RecordCount(1), 0u);
}

class MemoryExhausted : public StoreTest {};

TEST_F(MemoryExhausted, ReportsInsufficientBuffers) {
    const fs::path file = File();
    MakeZipDatabase(file, ManyRows(20000), false);
    const std::string failure = InChild([&] {
        OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
        // The limit is the memory in use plus 65536 bytes, too little to build a three-column
        // index over 20000 rows.
        sqlite3_hard_heap_limit64(sqlite3_memory_used() + 64 * 1024);
        return FailureOf([] { CreateIndex(1, "CITY", false, {"City", "State", "ZipCode"}); });
    });
    EXPECT_EQ(failure, StoreMessage::InsufficientBuffers);
}

}  // namespace
}  // namespace qrvn::testing
