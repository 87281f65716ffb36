// QRVN's window as the terminal shows it: every cell of the window with the first
// record, the status box, an open menu and the input box, and closing by Alt+F4.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/zip_table.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

// Rows 2 to 18 of the screen as tmux shows them (trailing blanks dropped).
std::vector<std::string> WindowRows(TmuxSession& session) {
    // Screen is taken once so that both iterators point into the same vector. begin()+2 up to but
    // excluding begin()+19 gives 17 rows, matching the 17 lines of FirstRecordWindow; the screen
    // must have at least 19 rows.
    const std::vector<std::string> screen = session.Screen();
    return std::vector<std::string>(screen.begin() + 2, screen.begin() + 19);
}

// Each test gets a fresh folder holding a copy of QRVN and a two-row database written with SAINT
// JOSEPH first. Because the window opens on NEW YORK, the first record shown is 10001, not the
// first row written.
class QrvnScreen : public ::testing::Test {
protected:
    QrvnScreen() {
        CopyProgram("QRVN", dir.Path());
        MakeZipDatabase(dir / DatabaseFileName, {"49085|MI|SAINT JOSEPH|616", "10001|NY|NEW YORK|212"});
    }
    ScratchDir dir;
};

// The window with the first record, as every terminal shows it.
const std::vector<std::string> FirstRecordWindow = {
    "        ┌[■]──────────────────── Quorvane v1.00 ──────────────────[▼][▲]┐",
    "        │ Data  Reports  Search  Utils  Info  Quit                      │",
    "        │                                                   ┌──────────┐│",
    "        │                                                   │          ││",
    "        │               ┌──────────────────────────┐        └──────────┘│",
    "        │City:          │NEW YORK                  │                    │",
    "        │               ├───┬──────────────────────┘                    │",
    "        │State:         │NY │                                           │",
    "        │               ├───┴──────┐             ┌─────┐                │",
    "        │Zip Code:      │10001     │ Area Code:  │212  │                │",
    "        │               └──────────┘             └─────┘                │",
    "        │                                                               │",
    "        │               ┌──────────┐   ┌──────────┐                     │",
    "        │               │ Previous │   │   Next   │                     │",
    "        │               └──────────┘   └──────────┘                     │",
    "        │                                                               │",
    "        └───────────────────────────────────────────────────────────────┘",
};

TEST_F(QrvnScreen, WindowMenusAndInputBoxCellByCell) {
    TmuxSession session("./QRVN", dir.Path());
    // The session runs in dir, so the program finds the database by its name there. Waiting for
    // NEW YORK makes sure the first record is drawn before any cell is compared.
    ASSERT_TRUE(session.WaitFor("NEW YORK")) << session.ScreenText();
    EXPECT_EQ(WindowRows(session), FirstRecordWindow);
    EXPECT_EQ(session.Screen()[0], "");
    EXPECT_EQ(session.Screen()[24], "");
    EXPECT_EQ(session.Cursor(), std::make_pair(8, 26));  // the caret in txtCity

    session.SendKeys({"M-p"});  // before the first record: boxes emptied, "BOF"
    ASSERT_TRUE(session.WaitFor("│BOF       │")) << session.ScreenText();
    EXPECT_EQ(session.Screen()[5], "        │                                                   │BOF       ││");
    EXPECT_EQ(session.Screen()[7], "        │City:          │                          │                    │");

    session.SendKeys({"F10"});
    // Waiting for "Ctrl+A" makes sure the menu is drawn. Screen rows 4 to 14 (11 rows, matching
    // the 11 lines of data) show it laid over the window, while the status box still reads BOF.
    ASSERT_TRUE(session.WaitFor("Ctrl+A")) << session.ScreenText();
    const std::vector<std::string> data = {
        "        │┌───────────────────────┐                          ┌──────────┐│",
        "        ││ Add            Ctrl+A │                          │BOF       ││",
        "        ││ Bottom         Ctrl+B │─────────────────┐        └──────────┘│",
        "        ││ Clear Form     Ctrl+C │                 │                    │",
        "        ││ Delete              ► │─────────────────┘                    │",
        "        ││ Update         Ctrl+U │                                      │",
        "        ││ Next           Ctrl+N │─┐             ┌─────┐                │",
        "        ││ Previous       Ctrl+P │ │ Area Code:  │     │                │",
        "        ││ Record Count          │─┘             └─────┘                │",
        "        ││ Top            Ctrl+T │                                      │",
        "        │└───────────────────────┘─┐   ┌──────────┐                     │",
    };
    const std::vector<std::string> screen = session.Screen();
    EXPECT_EQ(std::vector<std::string>(screen.begin() + 4, screen.begin() + 15), data);

    // Escape closes the menu before Ctrl+S opens the search input box. That box counts as open
    // once "[ Cancel ]" appears.
    session.SendKeys({"Escape"});
    session.SendKeys({"C-s"});
    ASSERT_TRUE(session.WaitFor("[ Cancel ]")) << session.ScreenText();
    EXPECT_NE(session.ScreenText().find("│ Enter your search as City, State or just ,State to jump to a ││"),
              std::string::npos)
        << session.ScreenText();
    // The search is typed in lower case with a blank after the comma, and it still lands on SAINT
    // JOSEPH.
    session.SendText("saint joseph, mi");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor("SAINT JOSEPH")) << session.ScreenText();

    // Alt+F4 ends the process with status 0, and the title is then gone from the screen.
    session.SendKeys({"M-F4"});  // closing the window ends the program
    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.ExitStatus(), 0);
    EXPECT_EQ(session.ScreenText().find("Quorvane v1.00"), std::string::npos);
}

TEST_F(QrvnScreen, OnEightyByTwentyFourTheWindowIsTheSameCellByCell) {
    // The same window and caret at an explicit 80x24. Window rows 2 to 18 fit within 24 rows, so
    // the layout does not depend on the larger default.
    TmuxSession session("./QRVN", dir.Path(), 80, 24);
    ASSERT_TRUE(session.WaitFor("NEW YORK")) << session.ScreenText();
    EXPECT_EQ(WindowRows(session), FirstRecordWindow);
    EXPECT_EQ(session.Cursor(), std::make_pair(8, 26));
    session.SendKeys({"M-F4"});
    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.ExitStatus(), 0);
}

}  // namespace
}  // namespace qrvn::testing
