// Names matched without regard to case, values kept without trailing blanks, and the
// column checks made when an existing table is opened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

class Names : public ZipTableTest {};

// A second handle opened on the same table with the name in another case sees its rows, and a
// record inserted through it counts on kHandle too. GetIndex gives back the stored name, "ZIP",
// not the "zip" that was passed.
TEST_F(Names, TableNameInEitherCaseOpensTheSameTable) {
    Open({"1|NY|A|1", "2|NY|B|1"});
    constexpr TableHandle other = 2;
    OpenTable(File().string(), "Qorvinfo", other, ZipTableDescriptor());
    EXPECT_EQ(RecordCount(other), 2u);
    InsertRecord(other, RecordOf("3|NY|C|1").Bytes());
    EXPECT_EQ(RecordCount(kHandle), 3u);
    SetIndex(other, "zip");
    EXPECT_EQ(GetIndex(other), "ZIP");
}

// Any spelling selects the index, but GetIndex always reports the name as created (ZIP, STATE,
// AreaCode). An unknown name or an empty one is refused.
TEST_F(Names, IndexNamesMatchInAnyCaseAndReadBackAsCreated) {
    Open({"1|NY|A|1"});
    const std::vector<std::pair<std::string, std::string>> given = {
        {"ZIP", "ZIP"}, {"Zip", "ZIP"}, {"zip", "ZIP"}, {"State", "STATE"}, {"AREACODE", "AreaCode"}, {"areacode", "AreaCode"}};
    for (const auto& [name, created] : given) {
        SetIndex(kHandle, name);
        EXPECT_EQ(GetIndex(kHandle), created);
    }
    EXPECT_EQ(FailureOf([] { SetIndex(kHandle, "ZIPS"); }), StoreMessage::IndexNotFound);
    EXPECT_EQ(FailureOf([] { SetIndex(kHandle, ""); }), StoreMessage::IndexNotFound);
}

// Each index from ReindexIndexes is deleted, checked to be gone, and built again, after which
// AreaCode reads back in the case it was recreated with.
TEST_F(Names, ReindexDeletesAndRecreatesByAnyCase) {
    Open({"2|NY|B|1", "1|NY|A|1"});
    for (const IndexDefinition& index : ReindexIndexes()) {
        DeleteIndex(kHandle, index.name);
        EXPECT_EQ(FailureOf([&] { SetIndex(kHandle, index.name); }), StoreMessage::IndexNotFound);
        CreateIndex(kHandle, index.name, false, index.columns);
    }
    EXPECT_EQ(FailureOf([] { DeleteIndex(kHandle, "NOSUCH"); }), StoreMessage::IndexNotFound);
    SetIndex(kHandle, "AreaCode");
    EXPECT_EQ(GetIndex(kHandle), "AREACODE");
    SetIndex(kHandle, "zip");
    EXPECT_EQ(ZipsForward(kHandle), (std::vector<std::string>{"1", "2"}));
    // The name "Zip" matches the existing ZIP index in any case, so creating it is refused. A
    // column named "Zip" does not exist (the column is ZipCode), which gives the other failure.
    EXPECT_EQ(FailureOf([] { CreateIndex(kHandle, "Zip", false, {"ZipCode"}); }), StoreMessage::BadFileMode);
    EXPECT_EQ(FailureOf([] { CreateIndex(kHandle, "Z2", false, {"Zip"}); }), StoreMessage::TypeMismatch);
}

// ReplaceIndex finds AreaCode by any case and takes the new spelling. It builds ZIP when that
// index is missing, and a replace with an unknown column leaves STATE in place and usable.
TEST_F(Names, ReplaceIndexRebuildsByAnyCaseBuildsAMissingOneAndKeepsTheOldOnAFailure) {
    Open({"2|NY|B|1", "1|NY|A|1"});
    ReplaceIndex(kHandle, "AREACODE", false, {"AreaCode", "City", "ZipCode"});
    SetIndex(kHandle, "AreaCode");
    EXPECT_EQ(GetIndex(kHandle), "AREACODE");
    DeleteIndex(kHandle, "ZIP");
    ReplaceIndex(kHandle, "ZIP", false, {"ZipCode"});
    SetIndex(kHandle, "zip");
    EXPECT_EQ(ZipsForward(kHandle), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(FailureOf([] { ReplaceIndex(kHandle, "State", false, {"Zip"}); }), StoreMessage::TypeMismatch);
    SetIndex(kHandle, "STATE");
    EXPECT_EQ(ZipsForward(kHandle), (std::vector<std::string>{"1", "2"}));
}

// Each record is 40 bytes: zip 10, state 2, city 25, area 3. Leading blanks stay and trailing ones
// are padded back on read. Case is kept ("ny"). "  501" sorts before "00501" because a blank sorts
// before '0'.
TEST_F(Names, ValuesLoseTrailingBlanksAndReadBackPaddedInTheCaseWritten) {
    Open({"  501|NY|  Holtsville   |631", "00501|ny|new york|", "12|NY||"});
    SetIndex(kHandle, "ZIP");
    MoveFirst(kHandle);
    EXPECT_EQ(Current(kHandle).Bytes(), "  501     NY  Holtsville             631");
    MoveNext(kHandle);
    EXPECT_EQ(Current(kHandle).Bytes(), "00501     nynew york                    ");
    SetIndex(kHandle, "STATE");
    // The empty city sorts first among NY records, so the seek lands on 12 rather than on
    // Holtsville or new york.
    SeekGreaterOrEqual(kHandle, {"NY", ""});
    EXPECT_EQ(Current(kHandle).Bytes(), "12        NY                            ");
}

// Insert, update and read each refuse a record of any length but 40, leaving both the count and
// the current record unchanged.
TEST_F(Names, RecordsOfAnotherLengthAreRefused) {
    Open({"1|NY|A|1"});
    MoveFirst(kHandle);
    for (const std::size_t length : {std::size_t{0}, std::size_t{39}, std::size_t{41}}) {
        std::string record(length, 'x');
        EXPECT_EQ(FailureOf([&] { InsertRecord(kHandle, record); }), StoreMessage::TypeMismatch);
        EXPECT_EQ(FailureOf([&] { UpdateRecord(kHandle, record); }), StoreMessage::TypeMismatch);
        EXPECT_EQ(FailureOf([&] { ReadRecord(kHandle, record); }), StoreMessage::TypeMismatch);
    }
    EXPECT_EQ(RecordCount(kHandle), 1u);
    EXPECT_EQ(CurrentZip(kHandle), "1");
}

// The zip code layout with one column changed.
TableDescriptor ZipLayoutWith(std::size_t column, ColumnLayout changed) {
    // column must be below the layout's column count of four; columns is a copy, so the shared
    // layout stays as it is.
    std::vector<ColumnLayout> columns = ZipTableDescriptor().Columns();
    columns[column] = std::move(changed);
    return TableDescriptor(std::move(columns));
}

struct LayoutCase {
    const char* name;
    TableDescriptor existing;
    // "no failure" is the expected result when reopening succeeds.
    const char* failure;
};

class ExistingLayout : public StoreTest, public ::testing::WithParamInterface<LayoutCase> {};

// The table is first created with the existing layout, then reopened with the standard one. A
// narrower or renamed city, or a numeric area code, is refused; a wider city or names in another
// case are accepted.
TEST_P(ExistingLayout, IsCheckedColumnByColumnOnOpen) {
    const std::string file = File().string();
    OpenTable(file, ZipTableName, 1, GetParam().existing);
    CloseAll();
    EXPECT_EQ(FailureOf([&] { OpenTable(file, ZipTableName, 1, ZipTableDescriptor()); }), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExistingLayout,
    ::testing::Values(LayoutCase{"Same", ZipTableDescriptor(), "no failure"},
                      LayoutCase{"CityNarrower", ZipLayoutWith(2, {FixedTextType, 24, "City"}), StoreMessage::TypeMismatch},
                      LayoutCase{"CityWider", ZipLayoutWith(2, {FixedTextType, 40, "City"}), "no failure"},
                      LayoutCase{"AreaCodeNumeric", ZipLayoutWith(3, {3, 0, "AreaCode"}), StoreMessage::TypeMismatch},
                      LayoutCase{"CityMissing", ZipLayoutWith(2, {FixedTextType, 25, "Town"}), StoreMessage::TypeMismatch},
                      LayoutCase{"NamesInOtherCase", ZipLayoutWith(0, {FixedTextType, 10, "ZIPCODE"}), "no failure"}),
    CaseName());

class WiderColumn : public StoreTest {};

// The inserted record is 43 bytes under the 30-wide city. Read back through the 25-wide layout,
// the city is cut to A to Y, and the area code 631 follows, giving 40 bytes.
TEST_F(WiderColumn, ValuesAreCutToTheDescribedWidthWhenRead) {
    const std::string file = File().string();
    const TableDescriptor wide = ZipLayoutWith(2, {FixedTextType, 30, "City"});
    OpenTable(file, ZipTableName, 1, wide);
    InsertRecord(1, "12345     NYABCDEFGHIJKLMNOPQRSTUVWXYZ1234631");
    CloseAll();
    OpenTable(file, ZipTableName, 1, ZipTableDescriptor());
    MoveFirst(1);
    EXPECT_EQ(Current(1).Bytes(), "12345     NYABCDEFGHIJKLMNOPQRSTUVWXY631");
    CloseAll();
}

}  // namespace
}  // namespace qrvn::testing
