// A batch of writes (WriteBatch): committed whole, or nothing of it when it is given up,
// when its table closes, when a write of it fails, or when its program is killed; and
// what may not be part of one.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

const std::vector<std::string> Rows = {"10001|NY|NEW YORK|212", "49085|MI|SAINT JOSEPH|269"};
const std::string Added = "60601|IL|CHICAGO|312";
const std::string Changed = "49085|MI|ST JOSEPH|269";

std::string Record(const std::string& row) { return RecordOf(row).Bytes(); }

std::vector<std::string> Records(const std::vector<std::string>& rows) {
    std::vector<std::string> records;
    for (const std::string& row : rows) records.push_back(Record(row));
    return records;
}

class Batch : public ZipTableTest {
protected:
    // Inserts Added and changes the last row to Changed, in the batch.
    void Edit() {
        InsertRecord(kHandle, Record(Added));
        SetIndex(kHandle, "ZIP");
        SeekGreaterOrEqual(kHandle, {"49085"});
        UpdateRecord(kHandle, Record(Changed));
    }
    // The zip codes and cities now, as a fresh open of the table reads them.
    std::vector<std::string> Reopened() {
        CloseAll();
        OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor());
        SetIndex(kHandle, "ZIP");
        std::vector<std::string> records;
        for (MoveFirst(kHandle); !AtEnd(kHandle); MoveNext(kHandle)) records.push_back(Current(kHandle).Bytes());
        return records;
    }
};

TEST_F(Batch, ACommittedBatchHoldsEveryWrite) {
    Open(Rows);
    WriteBatch batch(kHandle);
    Edit();
    batch.Commit();
    EXPECT_EQ(Reopened(), Records({Rows[0], Changed, Added}));
}

TEST_F(Batch, ABatchGivenUpOrClosedLeavesNothing) {
    Open(Rows);
    {
        WriteBatch batch(kHandle);
        Edit();
    }
    EXPECT_EQ(Reopened(), Records(Rows));
    {
        WriteBatch batch(kHandle);
        Edit();
        CloseAll();
    }
    EXPECT_EQ(Reopened(), Records(Rows));
}

// A write the database refuses (here a unique index refusing a key) rolls the whole
// batch back: the writes before it are gone, and the batch commits nothing after it.
TEST_F(Batch, AFailedWriteRollsTheBatchBack) {
    Open(Rows);
    CreateIndex(kHandle, "UNIQUECITY", true, {"City"});
    WriteBatch batch(kHandle);
    InsertRecord(kHandle, Record(Added));
    EXPECT_EQ(FailureOf([] { InsertRecord(kHandle, Record("60602|IL|CHICAGO|312")); }), StoreMessage::BadFileMode);
    EXPECT_EQ(FailureOf([] { InsertRecord(kHandle, Record("73301|TX|AUSTIN|512")); }), StoreMessage::BadFileMode);
    EXPECT_EQ(FailureOf([&] { batch.Commit(); }), StoreMessage::BadFileMode);
    EXPECT_EQ(Reopened(), Records(Rows));
}

TEST_F(Batch, IndexChangesBulkInsertsAndASecondBatchAreNoPartOfABatch) {
    Open(Rows);
    WriteBatch batch(kHandle);
    EXPECT_EQ(FailureOf([] { CreateIndex(kHandle, "CITY", false, {"City"}); }), StoreMessage::BadFileMode);
    EXPECT_EQ(FailureOf([] { DeleteIndex(kHandle, "ZIP"); }), StoreMessage::BadFileMode);
    EXPECT_EQ(FailureOf([] { BeginBulkInsert(kHandle); }), StoreMessage::BadFileMode);
    EXPECT_EQ(FailureOf([] { WriteBatch second(kHandle); }), StoreMessage::BadFileMode);
    Edit();
    batch.Commit();
    EXPECT_EQ(Reopened(), Records({Rows[0], Changed, Added}));
}

TEST_F(Batch, AProgramKilledInABatchLeavesNothingOfIt) {
    MakeZipDatabase(File(), Rows);
    const std::string file = File().string();
    const std::string result = InChild([&] {
        OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor());
        WriteBatch batch(kHandle);
        for (int i = 0; i < 2000; ++i) InsertRecord(kHandle, Record(std::to_string(20000 + i) + "|MI|TOWN|269"));
        ::kill(::getpid(), SIGKILL);
        return std::string("not killed");
    });
    EXPECT_EQ(result, "child failed");
    EXPECT_EQ(Reopened(), Records(Rows));
}

}  // namespace
}  // namespace qrvn::testing
