// What a kill leaves: every change on disk when its call returned, and always a file
// that opens.

#include <gtest/gtest.h>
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
