// Two programs with the same file open at once.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;

// The table's row count; the writer rewrites rows in place, so the reader expects this count
// throughout.
constexpr int kRows = 100;

// Row number of generation: every field tells the generation, so that a record mixed
// from two generations shows.
ZipCodeRecord Generation(int row, int generation) {
    // For row 7 and generation 123: zip 10007, state "G3", city "CITY 123", area code "123".
    const std::string g = std::to_string(generation);
    return RecordOf(std::to_string(10000 + row) + "|G" + std::to_string(generation % 10) + "|CITY " + g + "|" +
                    std::to_string(generation % 1000));
}

bool IsWhole(const ZipCodeRecord& record) {
    const std::string city = record.Get(ZipField::City);
    // A city without the "CITY " prefix belongs to no generation, so the record counts as torn.
    if (city.rfind("CITY ", 0) != 0) return false;
    const int generation = std::stoi(city.substr(5));
    const int row = std::stoi(record.Get(ZipField::ZipCode)) - 10000;
    // IsWhole rebuilds the record from the generation found in its city and compares whole byte
    // images, so a field from another generation shows.
    return record.Bytes() == Generation(row, generation).Bytes();
}

class TwoPrograms : public StoreTest {};

TEST_F(TwoPrograms, AReaderNeverSeesATornRowNorFailsWhileAnotherProgramWrites) {
    const fs::path file = File();
    // Builds the generation-0 rows as the pipe-separated text that MakeZipDatabase takes.
    std::vector<std::string> rows;
    for (int row = 0; row < kRows; ++row) {
        const ZipCodeRecord record = Generation(row, 0);
        rows.push_back(record.Get(ZipField::ZipCode) + "|" + record.Get(ZipField::State) + "|" +
                       record.Get(ZipField::City) + "|" + record.Get(ZipField::AreaCode));
    }
    MakeZipDatabase(file, rows);

    // A child process rewrites every row, one generation after another, for 1.5 s.
    ChildProcess writer([&](const ChildPipes&) {
        OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
        SetIndex(1, "ZIP");
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        int generation = 1;
        for (; std::chrono::steady_clock::now() < until; ++generation) {
            for (MoveFirst(1); !AtEnd(1); MoveNext(1)) {
                const int row = std::stoi(Current(1).Get(ZipField::ZipCode)) - 10000;
                // The zip code never changes, so the update leaves the row where it is in the ZIP
                // index the loop walks.
                UpdateRecord(1, Generation(row, generation).Bytes());
            }
        }
    });

    OpenTable(file.string(), "Qorvinfo", 1, ZipTableDescriptor());
    int reads = 0;
    int torn = 0;
    std::set<std::string> citiesSeen;
    std::string failure = "no failure";
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // Reads for the same 1.5 s or until the first failure; FailureOf gives "no failure" when a
    // pass throws nothing.
    while (failure == "no failure" && std::chrono::steady_clock::now() < until) {
        failure = FailureOf([&] {
            SetIndex(1, reads % 2 == 0 ? "STATE" : "ZIP");
            for (MoveFirst(1); !AtEnd(1); MoveNext(1), ++reads) {
                torn += IsWhole(Current(1)) ? 0 : 1;
                citiesSeen.insert(Current(1).Get(ZipField::City));
            }
            // Updates never add or remove rows, so a count other than kRows is counted as torn
            // too.
            if (RecordCount(1) != kRows) ++torn;
        });
    }
    CloseAll();
    EXPECT_TRUE(writer.Wait());
    EXPECT_EQ(failure, "no failure");
    EXPECT_EQ(torn, 0);
    // More reads than rows means at least one full pass and part of another.
    EXPECT_GT(reads, kRows);
    // However slowly a loaded machine lets the writer go, its rows changed under the reads.
    EXPECT_GE(citiesSeen.size(), 2U) << "the reads saw none of the writer's rows";
}

// Starts a program that, once signalled, opens the zip code table, applies change to
// it and signals back.
std::unique_ptr<ChildProcess> StartChanger(const fs::path& file, const std::function<void()>& change) {
    // file and change are captured by value, so the child's lambda holds its own copies.
    return std::make_unique<ChildProcess>([file, change](const ChildPipes& pipes) {
        // The parent sets up its cursor before signalling; the signal back comes after CloseAll,
        // once the changes are made.
        pipes.AwaitSignal();
        OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
        SetIndex(1, "ZIP");
        change();
        CloseAll();
        pipes.Signal();
    });
}

TEST_F(TwoPrograms, ChangesOfTheOtherProgramAreSeenByTheNextOperation) {
    const fs::path file = File();
    MakeZipDatabase(file, {"1|NY|A|1", "2|NY|B|1", "3|NY|C|1"});
    // Changes zip 1's city, deletes 2 and inserts 15, which sorts as text between 1 and 3.
    auto changer = StartChanger(file, [] {
        SeekGreaterOrEqual(1, {"1"});
        UpdateRecord(1, RecordOf("1|NY|CHANGED|1").Bytes());
        SeekGreaterOrEqual(1, {"2"});
        DeleteRecord(1);
        InsertRecord(1, RecordOf("15|NY|NEW|1").Bytes());
    });
    OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
    SetIndex(1, "ZIP");
    MoveFirst(1);
    // City is padded with blanks to its width, so the first seven characters are "A" and six
    // blanks.
    EXPECT_EQ(Current(1).Get(ZipField::City).substr(0, 7), "A      ");
    changer->Signal();
    // Waits for the changer's one byte, sent once its changes are done.
    ASSERT_TRUE(changer->ReadBytes(1));
    // The cursor has not moved, yet Current shows the other program's update.
    EXPECT_EQ(Current(1).Get(ZipField::City).substr(0, 7), "CHANGED");
    MoveNext(1);
    EXPECT_EQ(CurrentZip(1), "15");
    MoveNext(1);
    EXPECT_EQ(CurrentZip(1), "3");
    // Still three records: 1, 15 and 3, with 2 deleted.
    EXPECT_EQ(RecordCount(1), 3u);
}

// A seek reads the records after the one it lands on with it (or finds that there are
// none): the move after it still sees what the other program inserted in between.
TEST_F(TwoPrograms, AMoveAfterASeekSeesWhatTheOtherProgramInsertedSince) {
    const fs::path file = File();
    MakeZipDatabase(file, {"1|NY|A|1", "3|NY|C|1"});
    auto afterTheLast = StartChanger(file, [] { InsertRecord(1, RecordOf("4|NY|D|1").Bytes()); });
    auto inBetween = StartChanger(file, [] { InsertRecord(1, RecordOf("2|NY|B|1").Bytes()); });
    OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
    SetIndex(1, "ZIP");
    // Lands on 3, the last record, so there is nothing after it when the seek reads ahead.
    SeekGreaterOrEqual(1, {"3"});
    afterTheLast->Signal();
    ASSERT_TRUE(afterTheLast->ReadBytes(1));
    MoveNext(1);
    // The next move still finds 4, which was inserted after the seek.
    EXPECT_EQ(CurrentZip(1), "4");
    // Lands on 1 with 3 after it; 2 is inserted between them after the seek.
    SeekGreaterOrEqual(1, {"1"});
    inBetween->Signal();
    ASSERT_TRUE(inBetween->ReadBytes(1));
    MoveNext(1);
    EXPECT_EQ(CurrentZip(1), "2");
}

TEST_F(TwoPrograms, ARecordTheOtherProgramDeletedIsNoLongerCurrent) {
    const fs::path file = File();
    MakeZipDatabase(file, {"1|NY|A|1", "2|NY|B|1", "3|NY|C|1"});
    auto deleter = StartChanger(file, [] {
        SeekGreaterOrEqual(1, {"2"});
        DeleteRecord(1);
    });
    OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
    SetIndex(1, "ZIP");
    // The cursor rests on 2 before the deleter removes it.
    SeekGreaterOrEqual(1, {"2"});
    deleter->Signal();
    ASSERT_TRUE(deleter->ReadBytes(1));
    const std::string record = RecordOf("2|NY|B2|1").Bytes();
    // Each operation on the vanished record fails with NoCurrentRecord.
    EXPECT_EQ(FailureOf([&] { UpdateRecord(1, record); }), StoreMessage::NoCurrentRecord);
    EXPECT_EQ(FailureOf([] { DeleteRecord(1); }), StoreMessage::NoCurrentRecord);
    EXPECT_EQ(FailureOf([] { Current(1); }), StoreMessage::NoCurrentRecord);
    // The failed update and delete changed nothing, so only 1 and 3 remain.
    EXPECT_EQ(ZipsForward(1), (std::vector<std::string>{"1", "3"}));
}

}  // namespace
}  // namespace qrvn::testing
