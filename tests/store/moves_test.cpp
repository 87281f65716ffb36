// Positions, moves, seeks and the end flags, in the order of an index or of storage.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

using Zips = std::vector<std::string>;

class Moves : public ZipTableTest {};

// Every move on an empty table, even MoveFirst or MovePrevious, ends with AtEnd set and
// AtBeginning clear.
TEST_F(Moves, EmptyTableSetsAtEndAndHasNoCurrentRecord) {
    Open({});
    SetIndex(kHandle, "ZIP");
    for (auto move : {MoveFirst, MoveLast, MoveNext, MovePrevious}) {
        move(kHandle);
        EXPECT_TRUE(AtEnd(kHandle));
        EXPECT_FALSE(AtBeginning(kHandle));
        EXPECT_EQ(FailureOf([] { Current(kHandle); }), StoreMessage::NoCurrentRecord);
    }
    EXPECT_EQ(RecordCount(kHandle), 0u);
}

// Rows go in as 9, 10001, 90, and with the null index ("") the walks give them back in that
// insertion order rather than sorted.
TEST_F(Moves, AfterOpenNullIndexHoldsStorageOrderWithNoPosition) {
    Open({"9|NY|B|1", "10001|NY|A|2", "90|NY|C|3"});
    EXPECT_EQ(GetIndex(kHandle), "");
    EXPECT_FALSE(AtEnd(kHandle));
    EXPECT_FALSE(AtBeginning(kHandle));
    EXPECT_EQ(FailureOf([] { Current(kHandle); }), StoreMessage::NoCurrentRecord);
    MoveNext(kHandle);  // acts as MoveFirst
    EXPECT_EQ(CurrentZip(kHandle), "9");
    EXPECT_EQ(ZipsForward(kHandle), (Zips{"9", "10001", "90"}));
    EXPECT_EQ(ZipsBackward(kHandle), (Zips{"90", "10001", "9"}));
}

// Zip codes compare character by character, so "10001" sorts before "9", and "9" sorts before "90"
// as its prefix. The second SetIndex clears the position again.
TEST_F(Moves, ZipIndexOrdersZipCodesAsText) {
    Open({"9|NY|B|1", "90|NY|C|3", "10001|NY|A|2", "00501|NY|H|631"});
    SetIndex(kHandle, "ZIP");
    EXPECT_EQ(ZipsForward(kHandle), (Zips{"00501", "10001", "9", "90"}));
    EXPECT_EQ(ZipsBackward(kHandle), (Zips{"90", "9", "10001", "00501"}));
    SetIndex(kHandle, "ZIP");
    MovePrevious(kHandle);  // with no position yet: acts as MoveLast
    EXPECT_EQ(CurrentZip(kHandle), "90");
}

// One sequence of moves from a fresh SetIndex, with the state expected after each.
struct Step {
    // Called on kHandle before the step's expectations are checked.
    void (*move)(TableHandle);
    const char* zip;  // the current record, or nullptr for none
    bool atEnd;
    bool atBeginning;
};

struct EndCase {
    const char* name;
    std::vector<Step> steps;
};

class MovesAtEnds : public ZipTableTest, public ::testing::WithParamInterface<EndCase> {};

// Rows are stored as 2, 1, 3, so index order (1, 2, 3) differs from storage order. The mixed-case
// "Zip" also checks that the index name is matched without regard to case.
TEST_P(MovesAtEnds, FlagsAndCurrentRecordFollowEachMove) {
    Open({"2|NY|B|1", "1|NY|A|1", "3|NY|C|1"});
    SetIndex(kHandle, "Zip");
    int index = 0;
    for (const Step& step : GetParam().steps) {
        step.move(kHandle);
        // The trace labels any failed expectation below with the number of the step that caused
        // it.
        SCOPED_TRACE("step " + std::to_string(index++));
        EXPECT_EQ(AtEnd(kHandle), step.atEnd);
        EXPECT_EQ(AtBeginning(kHandle), step.atBeginning);
        if (step.zip != nullptr) {
            EXPECT_EQ(CurrentZip(kHandle), step.zip);
        } else {
            EXPECT_EQ(FailureOf([] { Current(kHandle); }), StoreMessage::NoCurrentRecord);
        }
    }
}

// Repeated moves past either end keep the flag set, and one move back in the other direction
// returns to the record at that end. WalkThrough shows that a first MoveNext after SetIndex acts
// as MoveFirst.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovesAtEnds,
    ::testing::Values(
        EndCase{"PastTheLastAndBack",
                {{MoveLast, "3", false, false}, {MoveNext, nullptr, true, false}, {MoveNext, nullptr, true, false},
                 {MovePrevious, "3", false, false}}},
        EndCase{"BeforeTheFirstAndBack",
                {{MoveFirst, "1", false, false}, {MovePrevious, nullptr, false, true},
                 {MovePrevious, nullptr, false, true}, {MoveNext, "1", false, false}}},
        EndCase{"AtEndMoveFirstClearsIt",
                {{MoveLast, "3", false, false}, {MoveNext, nullptr, true, false}, {MoveFirst, "1", false, false}}},
        EndCase{"AtBeginningMoveLastClearsIt",
                {{MoveFirst, "1", false, false}, {MovePrevious, nullptr, false, true}, {MoveLast, "3", false, false}}},
        EndCase{"WalkThrough",
                {{MoveNext, "1", false, false}, {MoveNext, "2", false, false}, {MoveNext, "3", false, false},
                 {MovePrevious, "2", false, false}}}),
    CaseName());

// From the cases below, the STATE index orders by state, then city, then zip code. Within MI the
// cities run: empty, the two 25-letter ones, ALGONAC, kalamazoo, SAINT JOSEPH.
class Seeks : public ZipTableTest {
protected:
    void SetUp() override {
        Open({"48001|MI|ALGONAC|810", "49085|MI|SAINT JOSEPH|269", "49001|MI|kalamazoo|269",
              "64501|MO|SAINT JOSEPH|816", "49999|MI||906", "35004|AL|ACMAR|205",
              "11111|MI|ABCDEFGHIJKLMNOPQRSTUVWXY|111", "22222|MI|ABCDEFGHIJKLMNOPQRSTUVWXZ|222"});
        SetIndex(kHandle, "State");
    }
};

struct SeekCase {
    std::vector<std::string> keys;
    const char* zip;  // where the seek lands; nullptr: nothing found
};

// gtest uses this overload to print a SeekCase in failure messages in place of raw bytes.
void PrintTo(const SeekCase& c, std::ostream* out) {
    for (const std::string& key : c.keys) *out << '"' << key << "\" ";
    *out << "lands on " << (c.zip != nullptr ? c.zip : "nothing");
}

class SeekLands : public Seeks, public ::testing::WithParamInterface<SeekCase> {};

// A seek never sets AtBeginning. When no key is at or after the one given, it leaves AtEnd set and
// no current record.
TEST_P(SeekLands, OnTheFirstRecordAtOrAfterTheKeys) {
    SeekGreaterOrEqual(kHandle, GetParam().keys);
    EXPECT_FALSE(AtBeginning(kHandle));
    if (GetParam().zip == nullptr) {
        EXPECT_TRUE(AtEnd(kHandle));
        EXPECT_EQ(FailureOf([] { Current(kHandle); }), StoreMessage::NoCurrentRecord);
    } else {
        EXPECT_FALSE(AtEnd(kHandle));
        EXPECT_EQ(CurrentZip(kHandle), GetParam().zip);
    }
}

// Keys match without regard to case and trailing blanks. With the zip code as a third key, "49086"
// passes MI SAINT JOSEPH (49085), and the seek reaches MO. "SAINT K" sorts after every MO city, so
// nothing is found.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeekLands,
    ::testing::Values(
        // an empty city sorts first in its state; MIX is cut to the state's width
        SeekCase{{"MI", ""}, "49999"}, SeekCase{{"MIX", ""}, "49999"}, SeekCase{{"MI"}, "49999"},
        SeekCase{{"mi", "KALAMAZOO"}, "49001"}, SeekCase{{"MI", "Kal"}, "49001"},
        SeekCase{{"MI", "SAINT JOSEPH   "}, "49085"}, SeekCase{{"MI", "SAINT JOSEPH", "0"}, "49085"},
        SeekCase{{"MI", "SAINT JOSEPH", "49086"}, "64501"}, SeekCase{{"MI", "SAINT JOSEPHZ"}, "64501"},
        // the key is cut to the city's 25 characters, so the longer key finds its prefix
        SeekCase{{"MI", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, "11111"}, SeekCase{{"A"}, "35004"},
        SeekCase{{"ZZ"}, nullptr}, SeekCase{{"MO", "SAINT K"}, nullptr}));

// A seek that finds nothing sets AtEnd, and from there MovePrevious reaches the last record in the
// index, MO's 64501.
TEST_F(Seeks, AfterASeekThatFoundNothingMovesActAsAtEnd) {
    SeekGreaterOrEqual(kHandle, {"ZZ"});
    MoveNext(kHandle);
    EXPECT_TRUE(AtEnd(kHandle));
    MovePrevious(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "64501");
}

// The seek lands on 49085. One step forward is 64501; two back pass 49085 to reach 49001, because
// kalamazoo sorts before SAINT JOSEPH.
TEST_F(Seeks, WalksOnInIndexOrderFromWhereTheSeekLanded) {
    SeekGreaterOrEqual(kHandle, {"MI", "SAINT JOSEPH"});
    MoveNext(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "64501");
    MovePrevious(kHandle);
    MovePrevious(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "49001");
}

TEST_F(Seeks, OnTheLastRecordMovesOnToTheEndAndBack) {
    SeekGreaterOrEqual(kHandle, {"MO"});
    EXPECT_EQ(CurrentZip(kHandle), "64501");
    MoveNext(kHandle);
    EXPECT_TRUE(AtEnd(kHandle));
    MovePrevious(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "64501");
}

// STATE has three columns, so four keys are refused, as is an empty key list. Reopening without
// SetIndex leaves the null index, on which seeks are refused outright.
TEST_F(Seeks, RefusedOnTheNullIndexAndWithTooManyOrNoKeys) {
    EXPECT_EQ(FailureOf([] { SeekGreaterOrEqual(kHandle, {"MI", "A", "1", "x"}); }), StoreMessage::TypeMismatch);
    EXPECT_EQ(FailureOf([] { SeekGreaterOrEqual(kHandle, {}); }), StoreMessage::TypeMismatch);
    CloseAll();
    OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor());
    EXPECT_EQ(FailureOf([] { SeekGreaterOrEqual(kHandle, {"MI"}); }), StoreMessage::InvalidOnNullIndex);
}

struct DeleteCase {
    const char* deleted;
    void (*move)(TableHandle);
    const char* zip;  // where the move lands; nullptr: at the end it moved towards
};

void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << "delete " << c.deleted << ", " << (c.move == MoveNext ? "next" : "previous") << " lands on "
         << (c.zip != nullptr ? c.zip : "the end");
}

class DeleteGap : public ZipTableTest, public ::testing::WithParamInterface<DeleteCase> {};

// Storage order is 3, 1, 4, 2, and ZIP order is 1 to 4. After a delete, no flag is set and there
// is no current record, so a second delete is refused. The next move starts from the gap the
// deleted record left.
TEST_P(DeleteGap, MovesOnFromTheDeletedRecordsPlace) {
    Open({"3|NY|C|1", "1|NY|A|1", "4|NY|D|1", "2|NY|B|1"});
    SetIndex(kHandle, "ZIP");
    SeekGreaterOrEqual(kHandle, {GetParam().deleted});
    DeleteRecord(kHandle);
    EXPECT_FALSE(AtEnd(kHandle));
    EXPECT_FALSE(AtBeginning(kHandle));
    EXPECT_EQ(FailureOf([] { Current(kHandle); }), StoreMessage::NoCurrentRecord);
    EXPECT_EQ(FailureOf([] { DeleteRecord(kHandle); }), StoreMessage::NoCurrentRecord);
    GetParam().move(kHandle);
    if (GetParam().zip != nullptr) {
        EXPECT_EQ(CurrentZip(kHandle), GetParam().zip);
    } else {
        // Either flag is accepted here; the case only says the move ran off an end.
        EXPECT_TRUE(AtEnd(kHandle) || AtBeginning(kHandle));
    }
    // Three records left shows the refused second delete removed nothing.
    EXPECT_EQ(RecordCount(kHandle), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteGap,
                         ::testing::Values(DeleteCase{"2", MoveNext, "3"}, DeleteCase{"2", MovePrevious, "1"},
                                           DeleteCase{"4", MoveNext, nullptr}, DeleteCase{"4", MovePrevious, "3"},
                                           DeleteCase{"1", MovePrevious, nullptr}, DeleteCase{"1", MoveNext, "2"}));

// Under ZIP, "12345" sorts before "5" and "99", and equal zip codes keep insertion order (X, A, M;
// then FIRST, Athens, ATHENS). The backward walk is the exact reverse. The city comes back padded,
// which is why each value is cut to 6 characters.
TEST_F(Moves, DuplicateKeysKeepTheirInsertionOrderBothWays) {
    Open({"5|NY|FIRST|1", "12345|NY|X|1", "12345|NY|A|1", "12345|NY|M|1", "99|NY|LAST|1", "5|NY|Athens|1",
          "5|NY|ATHENS|1"});
    auto cities = [](bool forward) {
        std::vector<std::string> seen;
        if (forward) {
            for (MoveFirst(kHandle); !AtEnd(kHandle); MoveNext(kHandle)) seen.push_back(Current(kHandle).Get(ZipField::City).substr(0, 6));
        } else {
            for (MoveLast(kHandle); !AtBeginning(kHandle); MovePrevious(kHandle)) seen.push_back(Current(kHandle).Get(ZipField::City).substr(0, 6));
        }
        return seen;
    };
    SetIndex(kHandle, "ZIP");
    EXPECT_EQ(cities(true), (Zips{"X     ", "A     ", "M     ", "FIRST ", "Athens", "ATHENS", "LAST  "}));
    EXPECT_EQ(cities(false), (Zips{"LAST  ", "ATHENS", "Athens", "FIRST ", "M     ", "A     ", "X     "}));
    // Athens and ATHENS hold equal STATE keys, so the seek lands on Athens, the one inserted
    // first.
    SetIndex(kHandle, "STATE");  // equal keys that differ only in case keep insertion order too
    SeekGreaterOrEqual(kHandle, {"NY", "ATHENS"});
    EXPECT_EQ(Current(kHandle).Get(ZipField::City).substr(0, 6), "Athens");
    MoveNext(kHandle);
    EXPECT_EQ(Current(kHandle).Get(ZipField::City).substr(0, 6), "ATHENS");
}

// Pads to three digits so that text order matches numeric order, e.g. 5 gives "005". The number
// must lie between 0 and 999, or 3 - zip.size() goes wrong.
std::string ZipNumber(int number) {
    std::string zip = std::to_string(number);
    return std::string(3 - zip.size(), '0') + zip;
}

TEST_F(Moves, WalksBackAndForthAcrossManyRecords) {
    std::vector<std::string> rows;
    // 37 and 70 share no factor, so i * 37 % 70 yields each of 0 to 69 exactly once, in scrambled
    // storage order: 0, 37, 4, 41, ...
    for (int i = 0; i < 70; ++i) rows.push_back(ZipNumber((i * 37) % 70) + "|NY|C|1");
    Open(rows);
    SetIndex(kHandle, "ZIP");
    MoveFirst(kHandle);
    // The position runs 0, 40, 5, 69, 0, 12, 9 through the steps below, staying within 0 to 69 so
    // that no step runs off an end.
    int expected = 0;
    // steps to take, negative for MovePrevious
    for (const int steps : {40, -35, 64, -69, 12, -3}) {
        for (int i = 0; i < std::abs(steps); ++i) (steps > 0 ? MoveNext : MovePrevious)(kHandle);
        expected += steps;
        ASSERT_EQ(CurrentZip(kHandle), ZipNumber(expected)) << "after " << steps;
    }
    MoveLast(kHandle);
    MoveNext(kHandle);
    EXPECT_TRUE(AtEnd(kHandle));
    MovePrevious(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "069");
}

// A bookmark brings back its index as well as the position and flags, even after SetIndex has
// switched to STATE.
TEST_F(Moves, BookmarkPutsBackIndexPositionAndFlags) {
    Open({"1|NY|A|1", "2|NY|B|1", "3|NY|C|1"});
    SetIndex(kHandle, "ZIP");
    SeekGreaterOrEqual(kHandle, {"2"});
    const Bookmark onRecord = GetBookmark(kHandle);
    MoveLast(kHandle);
    MoveNext(kHandle);
    const Bookmark atEnd = GetBookmark(kHandle);
    SetIndex(kHandle, "STATE");
    SetBookmark(kHandle, onRecord);
    EXPECT_EQ(GetIndex(kHandle), "ZIP");
    EXPECT_EQ(CurrentZip(kHandle), "2");
    MoveNext(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "3");
    SetBookmark(kHandle, atEnd);
    EXPECT_TRUE(AtEnd(kHandle));
    SetBookmark(kHandle, onRecord);
    DeleteRecord(kHandle);
    // A bookmark to a record deleted since leaves the handle in the gap, so MoveNext goes on to 3.
    // Once its index is deleted, the bookmark is refused.
    SetBookmark(kHandle, onRecord);  // a record deleted since: the place a delete leaves
    EXPECT_EQ(FailureOf([] { Current(kHandle); }), StoreMessage::NoCurrentRecord);
    MoveNext(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "3");
    DeleteIndex(kHandle, "ZIP");
    EXPECT_EQ(FailureOf([&] { SetBookmark(kHandle, onRecord); }), StoreMessage::IndexNotFound);
}

// An inserted record becomes current at its place in the index, between 3 and 5. Updating 1 to 45
// moves that record to its new text place between "4" and "5", and the count of 4 shows the update
// replaced the record rather than adding one.
TEST_F(Moves, InsertAndUpdateLeaveTheWrittenRecordCurrentAtItsPlace) {
    Open({"1|NY|A|1", "3|NY|C|1", "5|NY|E|1"});
    SetIndex(kHandle, "ZIP");
    InsertRecord(kHandle, RecordOf("4|NY|D|1").Bytes());
    EXPECT_EQ(CurrentZip(kHandle), "4");
    MoveNext(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "5");
    MoveFirst(kHandle);
    UpdateRecord(kHandle, RecordOf("45|NY|A|1").Bytes());
    EXPECT_EQ(CurrentZip(kHandle), "45");
    MoveNext(kHandle);
    EXPECT_EQ(CurrentZip(kHandle), "5");
    EXPECT_EQ(ZipsForward(kHandle), (Zips{"3", "4", "45", "5"}));
    EXPECT_EQ(RecordCount(kHandle), 4u);
}

}  // namespace
}  // namespace qrvn::testing
