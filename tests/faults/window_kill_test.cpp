// QRVN (in a terminal) killed with SIGKILL right after an Add, an Update or a Delete,
// the moment the window shows the edit done: the status line empty again and, in the
// record count box opened after the edit, the count that the edit made. Run after run
// on the same file: every time the file opens, holds exactly the edits the window
// showed done, and its indexes are complete.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace qrvn::testing
