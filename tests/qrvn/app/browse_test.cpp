// Next, Previous, Top and Bottom over the three states of the table: on a record, past
// the end, before the beginning.

#include "tests/qrvn/app/app_test.h"

namespace qrvn::testing {
namespace {

// The first three and the last rows of SampleRows in zip order, 10001, 35611, 45701 and 99501, as
// the default ZIP index reads them.
const std::string First = "10001|NY|NEW YORK|212";
const std::string Second = "35611|AL|ATHENS|256";
const std::string Third = "45701|OH|ATHENS|740";
const std::string Last = "99501|AK|ANCHORAGE|907";
// A cleared window, four empty boxes joined by bars.
const std::string Cleared = "|||";

// buffer is the record buffer after the steps. It can differ from the window, which is cleared
// past either end.
struct BrowseCase {
    std::vector<std::string> steps;  // menu items, or the two buttons
    std::string window;
    std::string status;
    std::string buffer;
};

// Names each instance in test output by its steps.
void PrintTo(const BrowseCase& tested, std::ostream* out) {
    for (const std::string& step : tested.steps) *out << step << ' ';
}

class BrowseTest : public AppTest, public ::testing::WithParamInterface<BrowseCase> {
protected:
    void Run(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            // Only these two step names are pressed as buttons, with the spelling and case they
            // have on the window; every other step is chosen as a menu item.
            if (step == "cmdNext" || step == "CmdPrevious") {
                form.Press(step);
            } else {
                Choose(step);
            }
        }
    }
};

// Each case starts from the first record, since StartWith loads the window.
TEST_P(BrowseTest, FromTheFirstRecord) {
    StartWith(SampleRows);
    Run(GetParam().steps);
    EXPECT_EQ(OnWindow(), GetParam().window);
    EXPECT_EQ(Status(), GetParam().status);
    EXPECT_EQ(InBuffer(), GetParam().buffer);
}

// Past either end the window clears and the status reads EOF or BOF while the buffer keeps the
// last record read. Moving back onto a record with Next or Previous clears the status, but Top and
// Bottom leave it as it was.
INSTANTIATE_TEST_SUITE_P(
    StateTable, BrowseTest,
    ::testing::Values(
        // on a record
        BrowseCase{{"cmdNext"}, Second, "", Second},
        BrowseCase{{"mnuNext", "mnuNext"}, Third, "", Third},
        BrowseCase{{"cmdNext", "CmdPrevious"}, First, "", First},
        BrowseCase{{"mnuBottom"}, Last, "", Last},
        BrowseCase{{"mnuNext", "mnuTop"}, First, "", First},
        // past the end
        BrowseCase{{"mnuBottom", "cmdNext"}, Cleared, "EOF", Last},
        BrowseCase{{"mnuBottom", "mnuNext", "cmdNext"}, Cleared, "EOF", Last},
        BrowseCase{{"mnuBottom", "mnuNext", "mnuPrevious"}, Last, "", Last},
        BrowseCase{{"mnuBottom", "mnuNext", "mnuTop"}, First, "EOF", First},
        BrowseCase{{"mnuBottom", "mnuNext", "mnuBottom"}, Last, "EOF", Last},
        // before the beginning
        BrowseCase{{"CmdPrevious"}, Cleared, "BOF", First},
        BrowseCase{{"mnuPrevious", "CmdPrevious"}, Cleared, "BOF", First},
        BrowseCase{{"mnuPrevious", "mnuNext"}, First, "", First},
        BrowseCase{{"mnuPrevious", "mnuBottom"}, Last, "BOF", Last},
        BrowseCase{{"mnuPrevious", "mnuTop"}, First, "BOF", First},
        // clearing the form does not move the table
        BrowseCase{{"mnuNext", "mnuClearForm"}, Cleared, "", Second},
        BrowseCase{{"mnuNext", "mnuClearForm", "mnuNext"}, Third, "", Third}));

// Uses the same cases and Run, with an empty table.
class EmptyTableBrowseTest : public BrowseTest {};

TEST_P(EmptyTableBrowseTest, ReadsNothing) {
    StartWith({});
    // Text typed into the city box beforehand must be gone after every case.
    TypeInto("txtCity", "TYPED");
    Run(GetParam().steps);
    EXPECT_EQ(OnWindow(), GetParam().window);
    EXPECT_EQ(Status(), GetParam().status);
    EXPECT_EQ(InBuffer(), GetParam().buffer);
}

INSTANTIATE_TEST_SUITE_P(StateTable, EmptyTableBrowseTest,
                         ::testing::Values(BrowseCase{{"mnuTop"}, Cleared, "", Cleared},
                                           BrowseCase{{"mnuBottom"}, Cleared, "", Cleared},
                                           BrowseCase{{"cmdNext"}, Cleared, "EOF", Cleared},
                                           BrowseCase{{"CmdPrevious"}, Cleared, "BOF", Cleared},
                                           BrowseCase{{"mnuNext", "mnuPrevious"}, Cleared, "BOF", Cleared}));

// A record typed over but not stored: Top shows what the table holds again.
TEST_F(AppTest, TopShowsTheStoredRecordOverTyping) {
    // The typed city is never stored, so Top shows NEW YORK again.
    StartWith(SampleRows);
    TypeInto("txtCity", "TYPED");
    Choose("mnuTop");
    EXPECT_EQ(OnWindow(), First);
}

}  // namespace
}  // namespace qrvn::testing
