// Add, Update, Delete and the zip code box rule.

#include <algorithm>

#include "tests/qrvn/app/app_test.h"

namespace qrvn::testing {
namespace {

using EditTest = AppTest;

// Takes its argument by value and sorts the copy, so tests can compare table contents without
// caring about row order.
std::vector<std::string> Sorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_F(EditTest, AddStoresTheBoxesAsTypedAndKeepsThemOnTheWindow) {
    StartWith(SampleRows);
    Choose("mnuClearForm");
    TypeInto("txtState", "mich");  // the boxes take no more than their fields hold: the bell
    TypeInto("txtCity", "Kalamazoo");
    TypeInto("txtZipCode", "490011");
    TypeInto("txtAreaCode", "2699");
    EXPECT_EQ(dialogs.Bells(), 2);
    Choose("mnuAdd");
    EXPECT_EQ(Status(), "");
    // Each box kept only what fits its field and the case as typed: "mich" becomes "mi", "490011"
    // becomes "49001", "2699" becomes "269".
    EXPECT_EQ(OnWindow(), "49001|mi|Kalamazoo|269");
    EXPECT_EQ(InBuffer(), "49001|mi|Kalamazoo|269");
    // In the default table order the new row lands fifth, at index 4.
    EXPECT_EQ(TableRows().at(4), "49001|mi|Kalamazoo|269");
}

TEST_F(EditTest, AddWithEmptyBoxesInsertsABlankRecordFirstInZipOrder) {
    StartWith(SampleRows);
    Choose("mnuClearForm");
    Choose("mnuAdd");
    const std::vector<std::string> rows = TableRows();
    ASSERT_EQ(rows.size(), SampleRows.size() + 1);
    // A record with every field empty sorts ahead of every sample row.
    EXPECT_EQ(rows.front(), "|||");
}

TEST_F(EditTest, AddingAZipCodeTwiceKeepsBothRecords) {
    StartWith(SampleRows);
    // A second 10001 row is added beside the existing one, not over it; Top then Next reaches it.
    ShowInBoxes("10001|NY|MANHATTAN|212");
    Choose("mnuAdd");
    Choose("mnuTop");
    Choose("mnuNext");
    EXPECT_EQ(OnWindow(), "10001|NY|MANHATTAN|212");
    EXPECT_EQ(TableRows().size(), SampleRows.size() + 1);
}

// A damaged row shows a control character in its box; neither Add nor Update stores it.
TEST_F(EditTest, ABoxHoldingAControlCharacterIsRefusedAndNothingIsStored) {
    // The city field holds control characters. Each loop pass starts from this same row because
    // every refusal stores nothing.
    StartWith({"49001|MI|EVIL\x1b]0;x\x07|269", "49224|MI|ALBION|517"});
    const std::vector<std::string> before = TableRows();
    for (const char* command : {"mnuEdit", "mnuAdd"}) {
        SCOPED_TRACE(command);
        // Queues OK for the refusal box the command opens.
        Script({forms::AnswerOk});
        Choose(command);
        const std::vector<Box> boxes = Boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), (Box{"OK", "The City box holds a control character; nothing was stored.", ""}));
        EXPECT_EQ(Status(), "");
        EXPECT_EQ(TableRows(), before);
        EXPECT_EQ(InBuffer(), "49001|MI|EVIL\x1b]0;x\x07|269");
    }
    // Replacing the bad city lets the same Update go through.
    ShowInBoxes("49001|MI|GOOD|269");  // once the box holds text again, Update stores it
    Choose("mnuEdit");
    EXPECT_EQ(TableRows().front(), "49001|MI|GOOD|269");
}

TEST_F(EditTest, UpdateOverwritesTheCurrentRecordOnly) {
    StartWith(SampleRows);
    Choose("mnuNext");
    form.SetText("txtCity", "ATHENS TOWNSHIP");
    Choose("mnuEdit");
    EXPECT_EQ(Status(), "");
    const std::vector<std::string> rows = TableRows();
    // After Next the current record is the second in zip order, so only row 1 changes.
    EXPECT_EQ(rows.at(1), "35611|AL|ATHENS TOWNSHIP|256");
    EXPECT_EQ(rows.size(), SampleRows.size());
}

TEST_F(EditTest, UpdateRightAfterAddChangesTheRowJustAdded) {
    StartWith(SampleRows);
    Choose("mnuBottom");
    ShowInBoxes("00501|NY|HOLTSVILLE|631");
    Choose("mnuAdd");
    form.SetText("txtCity", "HOLTSVILLE EAST");
    // Add makes the new row current, so Update rewrites it and leaves the bottom record alone.
    Choose("mnuEdit");
    std::vector<std::string> expected = SampleRows;
    expected.push_back("00501|NY|HOLTSVILLE EAST|631");
    EXPECT_EQ(Sorted(TableRows()), Sorted(expected));
}

TEST_F(EditTest, UpdateAfterClearFormBlanksTheCurrentRecord) {
    StartWith(SampleRows);
    Choose("mnuNext");
    Choose("mnuClearForm");
    // ClearForm empties the boxes but keeps the current record, so Update writes "|||", which then
    // sorts first.
    Choose("mnuEdit");
    EXPECT_EQ(TableRows().front(), "|||");
    EXPECT_EQ(TableRows().size(), SampleRows.size());
}

TEST_F(EditTest, UpdateStoresTheFiveCharactersTheZipCodeBoxKeeps) {
    StartWith({"49085-1234|MI|SAINT JOSEPH|616"});
    // Nothing was typed, yet the stored zip is cut to the five characters the box holds.
    Choose("mnuEdit");
    EXPECT_EQ(TableRows(), std::vector<std::string>{"49085|MI|SAINT JOSEPH|616"});
}

TEST_F(EditTest, DeleteShowsTheFollowingRecord) {
    StartWith(SampleRows);
    Choose("mnuNext");
    Choose("mnuDelete");  // only opens its submenu
    EXPECT_EQ(TableRows().size(), SampleRows.size());
    // Only the confirm item deletes, and the next record in zip order becomes current.
    Choose("mnuConfirmDelete");
    EXPECT_EQ(OnWindow(), "45701|OH|ATHENS|740");
    EXPECT_EQ(InBuffer(), "45701|OH|ATHENS|740");
    EXPECT_EQ(Status(), "");
    Choose("mnuPrevious");
    EXPECT_EQ(OnWindow(), "10001|NY|NEW YORK|212");
    EXPECT_EQ(TableRows().size(), SampleRows.size() - 1);
}

TEST_F(EditTest, DeleteOfTheLastRecordShowsEofThenPreviousTheOneBefore) {
    StartWith(SampleRows);
    Choose("mnuBottom");
    Choose("mnuConfirmDelete");
    EXPECT_EQ(OnWindow(), "|||");
    // Deleting the bottom record leaves no current record (status EOF); Previous goes to the new
    // last row.
    EXPECT_EQ(Status(), "EOF");
    Choose("mnuPrevious");
    EXPECT_EQ(OnWindow(), "49501|MI|GRAND RAPIDS|616");
    EXPECT_EQ(Status(), "");
}

TEST_F(EditTest, DeletingEveryRecordEmptiesTheTable) {
    // Every row has its own zip, and each delete takes the current first record.
    StartWith({"1|A|X|1", "2|B|Y|2"});
    Choose("mnuConfirmDelete");
    Choose("mnuConfirmDelete");
    EXPECT_EQ(Status(), "EOF");
    EXPECT_TRUE(TableRows().empty());
}

// Every way of losing the current record: Update and Delete refuse and change nothing.
struct NoCurrentCase {
    std::string name;
    std::vector<std::string> steps;                    // menu items
    // Queued before the steps run, e.g. "999999" for the zip code search that finds nothing.
    std::vector<Answer> answers;     // for the boxes the steps open
};

void PrintTo(const NoCurrentCase& tested, std::ostream* out) { *out << tested.name; }

class NoCurrentRecordTest : public AppTest, public ::testing::WithParamInterface<NoCurrentCase> {};

TEST_P(NoCurrentRecordTest, UpdateAndDeleteRefuse) {
    StartWith(SampleRows);
    Script(GetParam().answers);
    for (const std::string& step : GetParam().steps) Choose(step);
    // Counts the boxes the steps themselves opened, so the check below looks only at the two boxes
    // from Edit and ConfirmDelete.
    const std::size_t asked = dialogs.Asked().size();
    const std::vector<std::string> rows = TableRows();
    const std::string window = OnWindow();
    const std::string status = Status();
    const std::string buffer = InBuffer();

    // Typing changes the window, so the EXPECT_NE below shows the refusals leave the typed text on
    // screen.
    form.SetText("txtCity", "SHOULD NOT BE STORED");
    dialogs.Answer(forms::AnswerOk);
    dialogs.Answer(forms::AnswerOk);
    Choose("mnuEdit");
    Choose("mnuConfirmDelete");
    const std::vector<Box> boxes = Boxes();
    EXPECT_EQ(std::vector<Box>(boxes.begin() + static_cast<std::ptrdiff_t>(asked), boxes.end()),
              std::vector<Box>(2, Box{"OK", "No current record", ""}));
    EXPECT_EQ(Status(), status);
    EXPECT_EQ(InBuffer(), buffer);
    EXPECT_NE(OnWindow(), window);  // the typing stays on the window
    EXPECT_EQ(TableRows(), rows);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, NoCurrentRecordTest,
    ::testing::Values(NoCurrentCase{"PastTheEnd", {"mnuBottom", "mnuNext"}, {}},
                      NoCurrentCase{"BeforeTheBeginning", {"mnuPrevious"}, {}},
                      NoCurrentCase{"AfterDeletingTheLast", {"mnuBottom", "mnuConfirmDelete"}, {}},
                      NoCurrentCase{"AfterASearchFoundNothing", {"mnuSearchZipCode"}, {std::string("999999")}},
                      NoCurrentCase{"AfterReindex", {"mnuUtilsReindex"}, {forms::AnswerYes, forms::AnswerOk}}),
    NamedCase());

// A box's starting text, the keys typed into it and the text it must end with. For example "4908"
// plus "5 " gives "49085": the fifth character is kept and the trailing blank dropped.
struct ZipRuleCase {
    std::string before;
    std::string typed;
    std::string after;
};

void PrintTo(const ZipRuleCase& tested, std::ostream* out) {
    *out << '"' << tested.before << "\" + \"" << tested.typed << '"';
}

class ZipCodeRuleTest : public AppTest, public ::testing::WithParamInterface<ZipRuleCase> {};

TEST_P(ZipCodeRuleTest, KeepsAtMostFiveCharactersAndNoTrailingBlank) {
    StartWith({});
    // SetText bypasses the typing rule, so only the typed part is filtered.
    form.SetText("txtZipCode", GetParam().before);
    TypeInto("txtZipCode", GetParam().typed);
    EXPECT_EQ(form.GetText("txtZipCode"), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Typing, ZipCodeRuleTest,
                         ::testing::Values(ZipRuleCase{"49085", "1", "49085"}, ZipRuleCase{"49", " ", "49"},
                                           ZipRuleCase{"", " 4", " 4"}, ZipRuleCase{"", "490851234", "49085"},
                                           ZipRuleCase{"", "49 ", "49"}, ZipRuleCase{"", "   ", ""},
                                           ZipRuleCase{"4908", "5 ", "49085"}));

}  // namespace
}  // namespace qrvn::testing
