// Start-up, the version box and Quit ▸ Confirm, through the window's load event.

#include <filesystem>

#include "app/generator.h"
#include "store/zip_table.h"
#include "tests/qrvn/app/app_test.h"

namespace qrvn::testing {
namespace {

using StartUpTest = AppTest;

// The question shown when the scratch folder holds no database. The fields are compared in the
// order buttons, text, title, as the version box below with its empty title bears out.
const Box BuildQuestion = {"YesNo", "Create Data Base File Now?", "Build Database"};

// The fixture's folder starts empty, so Load finds no database and asks once. The single queued No
// ends the form before it is ever shown. The terminal is never lent to a generator, and nothing is
// written into the folder.
TEST_F(StartUpTest, NoDatabaseAndNoEndsAtOnceCreatingNothing) {
    dialogs.Answer(forms::AnswerNo);
    Load();
    EXPECT_EQ(Boxes(), std::vector<Box>{BuildQuestion});
    EXPECT_TRUE(form.Ended());
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(dialogs.TerminalLent(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The test program has no generator beside it: a generator that cannot be started is
// a run that built nothing, so the question comes again.
TEST_F(StartUpTest, YesWithoutAGeneratorAsksAgain) {
    // This is the premise of the test: if a generator stood beside the test program, Yes would run
    // it and the counts below would differ.
    ASSERT_FALSE(std::filesystem::exists(app::GeneratorPath()));
    dialogs.Answer(forms::AnswerYes);
    dialogs.Answer(forms::AnswerYes);
    dialogs.Answer(forms::AnswerNo);
    Load();
    // Three queued answers give three identical questions. Each Yes lends the terminal once, which
    // gives the count of 2, and the final No ends the form.
    EXPECT_EQ(Boxes(), std::vector<Box>(3, BuildQuestion));
    EXPECT_EQ(dialogs.TerminalLent(), 2);
    EXPECT_TRUE(form.Ended());
    EXPECT_FALSE(std::filesystem::exists(dir / DatabaseFileName));
}

TEST_F(StartUpTest, ShowsTheLowestZipCodeWithAnEmptyStatus) {
    StartWith(SampleRows);
    EXPECT_TRUE(form.Visible());
    EXPECT_FALSE(form.Ended());
    // OnWindow and InBuffer join the four fields with "|", so the window's boxes and the record
    // buffer can be compared as one string each.
    EXPECT_EQ(OnWindow(), "10001|NY|NEW YORK|212");
    EXPECT_EQ(InBuffer(), "10001|NY|NEW YORK|212");
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(StartUpTest, ShowsEachFieldAtItsFullWidthAndTheZipCodeCutToFive) {
    StartWith({"49085-1234|MI|SAINT JOSEPH|616"});
    // The stored zip "49085-1234" is cut to five characters in its box. The city is padded to the
    // box width: 12 letters plus 13 blanks. The buffer keeps the full zip.
    EXPECT_EQ(form.GetText("txtZipCode"), "49085");
    EXPECT_EQ(form.GetText("txtState"), "MI");
    EXPECT_EQ(form.GetText("txtCity"), "SAINT JOSEPH" + std::string(13, ' '));
    EXPECT_EQ(form.GetText("txtAreaCode"), "616");
    EXPECT_EQ(InBuffer(), "49085-1234|MI|SAINT JOSEPH|616");
}

TEST_F(StartUpTest, AnEmptyTableShowsEmptyBoxes) {
    // With no rows, every box is empty, so the four empty fields join as "|||".
    StartWith({});
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(OnWindow(), "|||");
    EXPECT_EQ(InBuffer(), "|||");
}

TEST_F(StartUpTest, VersionBoxHasOkAndNoTitle) {
    StartWith(SampleRows);
    // The Ok answer is queued before the menu is chosen so that the box has an answer waiting. The
    // record on the window is unchanged afterwards.
    dialogs.Answer(forms::AnswerOk);
    Choose("mnuInfoVersion");
    EXPECT_EQ(Boxes(), (std::vector<Box>{{"OK", "       The Quorvane v1.0", ""}}));
    EXPECT_EQ(OnWindow(), "10001|NY|NEW YORK|212");
}

TEST_F(StartUpTest, QuitEndsOnlyOnConfirm) {
    StartWith(SampleRows);
    // mnuQuit alone leaves the form running; only mnuQuitConfirm ends it, and no dialog is asked
    // on the way.
    Choose("mnuQuit");
    EXPECT_FALSE(form.Ended());
    Choose("mnuQuitConfirm");
    EXPECT_TRUE(form.Ended());
    EXPECT_TRUE(dialogs.Asked().empty());
}

}  // namespace
}  // namespace qrvn::testing
