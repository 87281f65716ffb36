// What a kill leaves: every change on disk when its call returned, and always a file
// that opens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;

ZipCodeRecord Numbered(int number) { return RecordOf(std::to_string(number) + "|NY|CITY " + std::to_string(number) + "|212"); }

// Every record of the table reads back as Numbered gave it.
void ExpectEveryRecordWhole(TableHandle handle) {
    for (MoveFirst(handle); !AtEnd(handle); MoveNext(handle)) {
        const ZipCodeRecord record = Current(handle);
        EXPECT_EQ(record.Bytes(), Numbered(std::stoi(record.Get(ZipField::ZipCode))).Bytes());
    }
}

class Durability : public StoreTest {};

TEST_F(Durability, ChangesAreInTheFileWhenTheirCallReturns) {
    const fs::path file = File();
    MakeZipDatabase(file, {"0|NY|CITY 0|212"});
    constexpr int kReturned = 150;
    {
        ChildProcess writer([&](const ChildPipes& pipes) {
            OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
            MoveFirst(1);
            DeleteRecord(1);
            pipes.Signal();
            CreateIndex(1, "CITY", false, {"City"});
            pipes.Signal();
            for (int i = 1;; ++i) {
                InsertRecord(1, Numbered(i).Bytes());
                pipes.Signal();
            }
        });
        ASSERT_TRUE(writer.ReadBytes(2 + kReturned));
        writer.Kill();
    }
    OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
    EXPECT_GE(RecordCount(1), static_cast<std::uint32_t>(kReturned));
    SetIndex(1, "city");
    SeekGreaterOrEqual(1, {"CITY 0"});
    EXPECT_EQ(CurrentZip(1), "1");  // the deleted record stays deleted
    ExpectEveryRecordWhole(1);
    CloseAll();
}

TEST_F(Durability, AProgramEndingWithItsTablesOpenEndsCleanlyKeepingItsEdits) {
    const fs::path file = File();
    MakeZipDatabase(file, {"0|NY|CITY 0|212"});
    ChildProcess ending([&](const ChildPipes&) {
        OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
        InsertRecord(1, Numbered(1).Bytes());
        std::exit(0);  // as a program that returns from main: static objects go, the table with them
    });
    EXPECT_TRUE(ending.Wait()) << "the program did not end cleanly";
    OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
    EXPECT_EQ(RecordCount(1), 2u);
    CloseAll();
}

TEST_F(Durability, BulkLoadKilledAtAnyMomentLeavesAFileThatOpens) {
    for (const int thousands : {1, 3, 8, 13}) {
        ScratchDatabase scratch;
        const fs::path file = scratch.File();
        {
            ChildProcess loader([&](const ChildPipes& pipes) {
                OpenTable(file.string(), ZipTableName, 2, ZipTableDescriptor());
                BeginBulkInsert(2);
                for (int i = 1;; ++i) {
                    InsertRecord(2, Numbered(i).Bytes());
                    if (i % 1000 == 0) pipes.Signal();
                }
            });
            ASSERT_TRUE(loader.ReadBytes(static_cast<std::size_t>(thousands)));
            loader.Kill();
        }
        SCOPED_TRACE(std::to_string(thousands) + " thousand rows");
        OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
        const std::uint32_t count = RecordCount(1);
        EXPECT_GE(count + 5000, static_cast<std::uint32_t>(thousands * 1000));
        ExpectEveryRecordWhole(1);
        InsertRecord(1, Numbered(0).Bytes());
        EXPECT_EQ(RecordCount(1), count + 1);
        CloseAll();
    }
}

TEST_F(Durability, BulkRowsAreAllInTheFileAfterClose) {
    const fs::path file = File();
    const std::string result = InChild([&] {
        OpenTable(file.string(), ZipTableName, 2, ZipTableDescriptor());
        BeginBulkInsert(2);
        for (int i = 1; i <= 12345; ++i) InsertRecord(2, Numbered(i).Bytes());
        CloseTable(2);
        ::kill(::getpid(), SIGKILL);
        return std::string("not killed");
    });
    EXPECT_EQ(result, "child failed");
    OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
    EXPECT_EQ(RecordCount(1), 12345u);
    CloseAll();
}

// Bulk inserts are kept and written in batches: every other operation sees each of them,
// and the one inserted last is current, as after any insert.
TEST_F(Durability, BulkInsertsAreSeenByEveryOperationAfterThem) {
    MakeZipDatabase(File(), {});
    OpenTable(File().string(), ZipTableName, 1, ZipTableDescriptor());
    BeginBulkInsert(1);
    for (int i = 1; i <= 250; ++i) InsertRecord(1, Numbered(i).Bytes());
    EXPECT_FALSE(AtEnd(1));
    EXPECT_EQ(CurrentZip(1), "250");
    MoveNext(1);
    EXPECT_TRUE(AtEnd(1));
    InsertRecord(1, Numbered(251).Bytes());
    const Bookmark onLast = GetBookmark(1);
    EXPECT_EQ(RecordCount(1), 251u);
    SetIndex(1, "ZIP");
    SeekGreaterOrEqual(1, {"249"});
    EXPECT_EQ(CurrentZip(1), "249");
    SetBookmark(1, onLast);
    EXPECT_EQ(CurrentZip(1), "251");
    for (int i = 252; i <= 260; ++i) InsertRecord(1, Numbered(i).Bytes());
    CloseAll();
    OpenTable(File().string(), ZipTableName, 1, ZipTableDescriptor());
    EXPECT_EQ(RecordCount(1), 260u);
    ExpectEveryRecordWhole(1);
}

// How a store file gives bulk inserts their row ids: each table counts them on from its
// last row id as a batch begins, and SQLite appends the batch after that row id. (On the
// server the row ids come from a sequence.)
class BulkInserts : public StoreTest {};
class StoreFileBulkInserts : public StoreTest {};

// Each bulk insert makes its own record current, whatever the table held before: after
// its last record was deleted, and beside a second table of the same database that
// already holds records and takes bulk inserts at the same time.
TEST_F(BulkInserts, EachIsCurrentAfterDeletesAndBesideAnotherTable) {
    MakeZipDatabase(File(), {"1|NY|CITY 1|212", "2|NY|CITY 2|212"});
    const std::string other = "Other";
    OpenTable(File().string(), other, 2, ZipTableDescriptor());
    for (int i = 1; i <= 3; ++i) InsertRecord(2, Numbered(i).Bytes());
    OpenTable(File().string(), ZipTableName, 1, ZipTableDescriptor());
    MoveLast(1);
    DeleteRecord(1);
    BeginBulkInsert(1);
    BeginBulkInsert(2);
    for (int i = 2; i <= 250; ++i) {
        InsertRecord(1, Numbered(i).Bytes());
        InsertRecord(2, Numbered(i + 2).Bytes());
        if (i % 50 == 0) {
            // Marked through the current record, the change must land on the record
            // just inserted.
            for (const TableHandle handle : {1, 2}) {
                ZipCodeRecord marked = Current(handle);
                marked.Set(ZipField::AreaCode, "999");
                UpdateRecord(handle, marked.Bytes());
            }
        }
    }
    EXPECT_EQ(CurrentZip(1), "250");
    EXPECT_EQ(CurrentZip(2), "252");
    CloseAll();
    for (const TableHandle handle : {1, 2}) {
        OpenTable(File().string(), handle == 1 ? ZipTableName : other, handle, ZipTableDescriptor());
        EXPECT_EQ(RecordCount(handle), handle == 1 ? 250u : 252u);
        for (MoveFirst(handle); !AtEnd(handle); MoveNext(handle)) {
            const ZipCodeRecord record = Current(handle);
            const int number = std::stoi(record.Get(ZipField::ZipCode));
            ZipCodeRecord expected = Numbered(number);
            if (number % 50 == (handle == 1 ? 0 : 2) && number > 2) expected.Set(ZipField::AreaCode, "999");
            EXPECT_EQ(record.Bytes(), expected.Bytes()) << "table " << handle << ", record " << number;
        }
    }
}

// Kept bulk inserts are to take the row ids after the table's last; a record written
// meanwhile through another handle took the first of them, so they are refused rather
// than written under other row ids, which would leave another record current.
TEST_F(StoreFileBulkInserts, KeptInsertsWhoseRowIdAnotherHandleTookAreRefused) {
    MakeZipDatabase(File(), {"1|NY|CITY 1|212"});
    OpenTable(File().string(), ZipTableName, 1, ZipTableDescriptor());
    OpenTable(File().string(), ZipTableName, 2, ZipTableDescriptor());
    BeginBulkInsert(1);
    InsertRecord(1, Numbered(2).Bytes());
    InsertRecord(2, Numbered(3).Bytes());
    EXPECT_EQ(FailureOf([] { MoveFirst(1); }), "Bad file mode");
    CloseAll();
    OpenTable(File().string(), ZipTableName, 1, ZipTableDescriptor());
    EXPECT_EQ(ZipsForward(1), (std::vector<std::string>{"1", "3"}));
}

TEST_F(Durability, CreationKilledAtAnyMomentLeavesNoHalfMadeFile) {
    for (int attempt = 0; attempt < 25; ++attempt) {
        ScratchDatabase scratch;
        const fs::path file = scratch.File();
        {
            ChildProcess creator([&](const ChildPipes&) {
                OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
                ::pause();
            });
            std::this_thread::sleep_for(std::chrono::microseconds(attempt * 250));
            creator.Kill();
        }
        if (!DatabaseExists(file.string())) continue;
        EXPECT_EQ(FailureOf([&] { OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor()); }), "no failure")
            << "killed after " << attempt * 250 << " us";
        CloseAll();
    }
}

}  // namespace
}  // namespace qrvn::testing
