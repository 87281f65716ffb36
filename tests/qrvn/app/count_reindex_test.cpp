// The record count box and the reindex.

#include "app/program_state.h"
#include "store/store.h"
#include "tests/qrvn/app/app_test.h"
#include "tests/support/fixture.h"

namespace qrvn::testing {
namespace {

// The rows the table starts with and the exact message the count box should show, with its leading
// blank, e.g. " 8 records" for SampleRows.
struct CountCase {
    std::vector<std::string> rows;
    std::string message;
};

// Gives gtest a short name for each case, its row count, instead of printing every row.
void PrintTo(const CountCase& tested, std::ostream* out) { *out << tested.rows.size() << " rows"; }

class CountTest : public AppTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountTest, ShowsTheCountInABoxTitledDatabaseRecordCount) {
    StartWith(GetParam().rows);
    dialogs.Answer(forms::AnswerOk);
    Choose("mnuDataRecordCount");
    EXPECT_EQ(Boxes(), (std::vector<Box>{{"OK", GetParam().message, "Database Record Count"}}));
}

INSTANTIATE_TEST_SUITE_P(Tables, CountTest,
                         ::testing::Values(CountCase{{}, " 0 records"}, CountCase{SampleRows, " 8 records"}));

// Every reindex opens this box first, with an empty title. Yes goes on to the progress texts, and
// No leaves the index names as they were.
const Box Warning = {"YesNo", "Reindexing will likely take at least 10 minutes,\r\nif not longer.  Proceed?", ""};

class ReindexTest : public AppTest {
protected:
    // Reindexes, answering Yes and then OK, and returns every text txtCity showed.
    std::vector<std::string> ReindexWatchingTheCityBox() {
        // Collects the texts txtCity shows in order. Repeats in a row are dropped, so each step is
        // counted once, however many times the window changes during it.
        std::vector<std::string> shown;
        dialogs.onWindowChanged = [&] {
            const std::string city = form.GetText("txtCity");
            if (shown.empty() || shown.back() != city) shown.push_back(city);
        };
        dialogs.Answer(forms::AnswerYes);
        dialogs.Answer(forms::AnswerOk);
        Choose("mnuUtilsReindex");
        // The handler captures the local vector by reference; clearing it here keeps later
        // commands from writing into a vector that has gone.
        dialogs.onWindowChanged = nullptr;
        return shown;
    }

    // Every order of the table holds every record.
    void ExpectAllIndexesIntact() {
        // The ZIP order must still hold every row, and "AreaCode" must resolve to "AREACODE" once
        // a reindex has run. NoChangesNothing expects the old name when the warning is answered
        // No.
        EXPECT_EQ(TableRows("ZIP").size(), SampleRows.size());
        EXPECT_EQ(TableRows("STATE").front(), "99501|AK|ANCHORAGE|907");
        EXPECT_EQ(TableRows("AREACODE").front(), "10001|NY|NEW YORK|212");
        EXPECT_EQ(TableRows("AreaCode").back(), "99501|AK|ANCHORAGE|907");
        EXPECT_EQ(IndexCalled("AreaCode"), "AREACODE");
    }
};

TEST_F(ReindexTest, RebuildsTheGeneratorsIndexesUnderTheReindexNames) {
    StartWith(SampleRows);
    Choose("mnuPrevious");
    Choose("mnuTop");
    // Even after Previous then Top, the reindex leaves the window blank with status BOF, while the
    // buffer holds the first zip-ordered row.
    const std::vector<std::string> shown = ReindexWatchingTheCityBox();
    EXPECT_EQ(shown, (std::vector<std::string>{"", "Reindexing Zip Codes", "Reindexing States", "Reindexing Area Codes",
                                               "Flushing Buffers", ""}));
    EXPECT_EQ(Boxes(), (std::vector<Box>{Warning, {"OK", "Reindex completed", ""}}));
    EXPECT_EQ(OnWindow(), "|||");
    EXPECT_EQ(Status(), "BOF");
    EXPECT_EQ(InBuffer(), "10001|NY|NEW YORK|212");
    ExpectAllIndexesIntact();
}

TEST_F(ReindexTest, NoChangesNothing) {
    StartWith(SampleRows);
    dialogs.Answer(forms::AnswerNo);
    Choose("mnuUtilsReindex");
    EXPECT_EQ(Boxes(), std::vector<Box>{Warning});
    EXPECT_EQ(OnWindow(), "10001|NY|NEW YORK|212");
    Choose("mnuNext");
    EXPECT_EQ(OnWindow(), "35611|AL|ATHENS|256");
    EXPECT_EQ(IndexCalled("AreaCode"), "AreaCode");
}

TEST_F(ReindexTest, ASearchAfterwardsSelectsItsIndexAgain) {
    StartWith(SampleRows);
    ReindexWatchingTheCityBox();
    dialogs.Answer(",mi");
    Choose("mnuSearchQuick");
    EXPECT_EQ(OnWindow(), "49224|MI|ALBION|517");
    Choose("mnuNext");
    EXPECT_EQ(OnWindow(), "48001|MI|ALGONAC|810");
}

class LostIndexTest : public ReindexTest, public ::testing::WithParamInterface<std::string> {};

// An earlier reindex stopped between deleting an index and creating it again.
TEST_P(LostIndexTest, IsCreatedWithoutTouchingTheOthers) {
    MakeZipDatabase(dir / DatabaseFileName, SampleRows);
    // A second handle, distinct from the program's, deletes one index directly in the file before
    // Load. This leaves the table as an interrupted reindex would.
    constexpr TableHandle other = 2;
    OpenTable(DatabaseFileName, ZipTableName, other, ZipTableDescriptor());
    DeleteIndex(other, GetParam());
    CloseTable(other);
    Load();
    // Six texts, as in a full run: the missing index does not cut any step short.
    EXPECT_EQ(ReindexWatchingTheCityBox().size(), 6u);
    EXPECT_EQ(Boxes().back(), (Box{"OK", "Reindex completed", ""}));
    ExpectAllIndexesIntact();
}

// One upper-case and one mixed-case index name.
INSTANTIATE_TEST_SUITE_P(Indexes, LostIndexTest, ::testing::Values("STATE", "AreaCode"));

}  // namespace
}  // namespace qrvn::testing
