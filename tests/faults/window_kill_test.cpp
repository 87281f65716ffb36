// QRVN (in a terminal) killed with SIGKILL right after an Add, an Update or a Delete,
// the moment the window shows the edit done: the status line empty again and, in the
// record count box opened after the edit, the count that the edit made. Run after run
// on the same file: every time the file opens, holds exactly the edits the window
// showed done, and its indexes are complete.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/faults/fault_seed.h"
#include "tests/faults/qrvn_driver.h"
#include "tests/faults/table_check.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

enum class Edit { Add, Update, Delete };
constexpr int RoundsOfEachEdit = 4;

const std::vector<std::string> StartRows = {
    "00501|NY|HOLTSVILLE|631", "01001|MA|AGAWAM|413",     "02108|MA|BOSTON|617",       "10001|NY|NEW YORK|212",
    "20001|DC|WASHINGTON|202", "30301|GA|ATLANTA|404",    "49085|MI|SAINT JOSEPH|269", "60601|IL|CHICAGO|312",
    "73301|TX|AUSTIN|512",     "90001|CA|LOS ANGELES|323"};

// The record that the window shows first: the lowest zip code (all zip codes differ).
std::vector<std::string>::iterator FirstInZipOrder(std::vector<std::string>& records) {
    return std::min_element(records.begin(), records.end(), [](const std::string& a, const std::string& b) {
        return a.substr(0, 10) < b.substr(0, 10);
    });
}

// A row no other has: its zip code (9 and four digits) and city tell the round.
TypedRow NewRow(int round, std::mt19937_64& random) {
    const std::string number = std::to_string(1000 + round);
    return {"KILLED " + number, Between(random, 0, 1) == 0 ? "MI" : "WI", "9" + number,
            std::to_string(Between(random, 200, 999))};
}

TEST(WindowKills, EveryEditTheWindowShowedDoneIsInTheFile) {
    ScratchDir dir;
    CopyProgram("QRVN", dir.Path());
    MakeZipDatabase(dir / DatabaseFileName, StartRows);
    std::vector<std::string> expected;
    for (const std::string& row : StartRows) expected.push_back(Record(row));

    std::mt19937_64 random = SeededRandom();
    std::vector<Edit> edits;
    for (int i = 0; i < RoundsOfEachEdit; ++i) edits.insert(edits.end(), {Edit::Add, Edit::Update, Edit::Delete});
    std::shuffle(edits.begin(), edits.end(), random);

    int kills = 0;
    for (std::size_t round = 0; round < edits.size(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QrvnDriver qrvn(dir.Path(), dir / "QRVN");
        ASSERT_TRUE(qrvn.Started()) << qrvn.Screen();
        long count = static_cast<long>(expected.size());
        switch (edits[round]) {
        case Edit::Add: {
            const TypedRow row = NewRow(static_cast<int>(round), random);
            ASSERT_TRUE(qrvn.ClearAndType(row)) << qrvn.Screen();
            qrvn.Add();
            expected.push_back(row.Record());
            ++count;
            break;
        }
        case Edit::Update: {
            const TypedRow row = NewRow(static_cast<int>(round), random);
            ASSERT_TRUE(qrvn.ClearAndType(row)) << qrvn.Screen();
            qrvn.Update();
            *FirstInZipOrder(expected) = row.Record();
            break;
        }
        case Edit::Delete:
            qrvn.Delete();
            expected.erase(FirstInZipOrder(expected));
            --count;
            break;
        }
        ASSERT_EQ(qrvn.ShownCount(), count) << qrvn.Screen();
        ASSERT_TRUE(qrvn.StatusEmpty()) << qrvn.Screen();
        qrvn.Kill();
        ++kills;

        const TableContents left = ReadTable(dir / DatabaseFileName);
        ASSERT_EQ(left.failure, "");
        EXPECT_EQ(left.indexes, 3);
        EXPECT_EQ(left.indexProblem, "");
        ASSERT_EQ(Sorted(left.records), Sorted(expected));
    }
    std::cout << kills << " kills right after an edit, each edit in the file" << std::endl;
}

// How many of the three indexes a program that opens the table now finds.
int IndexesFound(const std::filesystem::path& file) {
    constexpr TableHandle Watcher = 7;
    OpenTable(file.string(), ZipTableName, Watcher, ZipTableDescriptor());
    int found = 0;
    for (const char* index : {"ZIP", "STATE", "AREACODE"}) {
        try {
            SetIndex(Watcher, index);
            ++found;
        } catch (const StoreError& failure) {
            if (!failure.Is(StoreCode::IndexNotFound)) throw;
        }
    }
    CloseTable(Watcher);
    return found;
}

// The reindex watched from another program: at no moment may an index be missing, or a
// kill at that moment would leave a file whose window no longer starts ("Index not
// found"). Killed at the first moment one is missing, or once the reindex is done.
TEST(WindowKills, AReindexKilledAtAnyMomentLeavesEveryIndexInTheFile) {
    ScratchDir dir;
    CopyProgram("QRVN", dir.Path());
    std::vector<std::string> rows;
    for (int i = 0; i < 60000; ++i)  // enough rows that each index takes a while to build
        rows.push_back(std::to_string(10000 + i) + "|" + (i % 2 ? "MI" : "WI") + "|CITY " + std::to_string(i % 977) +
                       "|" + std::to_string(200 + i % 800));
    const std::filesystem::path file = dir / DatabaseFileName;
    MakeZipDatabase(file, rows);

    QrvnDriver qrvn(dir.Path(), dir / "QRVN");
    ASSERT_TRUE(qrvn.Started()) << qrvn.Screen();
    qrvn.Reindex();
    int fewest = 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int look = 0; fewest == 3 && std::chrono::steady_clock::now() < deadline; ++look) {
        fewest = std::min(fewest, IndexesFound(file));
        if (look % 20 == 0 && qrvn.Screen().find("Reindex completed") != std::string::npos) break;
    }
    qrvn.Kill();
    EXPECT_EQ(fewest, 3) << "an index was missing while the reindex ran";

    const TableContents left = ReadTable(file);
    ASSERT_EQ(left.failure, "");
    EXPECT_EQ(left.indexes, 3);
    EXPECT_EQ(left.indexProblem, "");
    EXPECT_EQ(left.records.size(), rows.size());
    QrvnDriver again(dir.Path(), dir / "QRVN");
    EXPECT_TRUE(again.Started()) << again.Screen();
}

}  // namespace
}  // namespace qrvn::testing
