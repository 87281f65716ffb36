// qrvngen --update beside a QRVN window that edits the row the update changes: the
// window's edit saved before the update stays, and the update lists the shipped change
// it did not apply; an edit typed before the update and saved after it stands over the
// shipped change, which stays in the last import, so that --changes lists both. Nothing
// is lost either way, and the window goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/zip_table.h"
#include "tests/faults/qrvn_driver.h"
#include "tests/faults/table_check.h"
#include "tests/qrvngen/gen_files.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

const std::vector<std::string> Shipped = {"00501|NY|HOLTSVILLE|631", "49085|MI|SAINT JOSEPH|269"};
// The next shipped data changes the row the window shows first.
const std::vector<std::string> NextShipped = {"00501|NY|HOLTSVILLE|934", "49085|MI|SAINT JOSEPH|269"};
const TypedRow Corrected{"HOLTSVILLE CORRECTED", "NY", "00501", "631"};

class UpdateBesideWindow : public ::testing::Test {
protected:
    UpdateBesideWindow() {
        CopyProgram("QRVNGEN", dir.Path());
        CopyProgram("QRVN", dir.Path());
        WriteImportFiles(dir.Path(), {Shipped, {}, {}, {}, {}});
        EXPECT_EQ(Run({}, "YES\n").exitCode, 0);
        WriteImportFiles(dir.Path(), {NextShipped, {}, {}, {}, {}});
    }
    ProcessResult Run(const std::vector<std::string>& args, const std::string& input = "") {
        return RunProcess(dir / "QRVNGEN", args, dir.Path(), input);
    }
    bool TableHolds(const std::string& record) {
        const TableContents table = ReadTable(dir / DatabaseFileName);
        return std::find(table.records.begin(), table.records.end(), record) != table.records.end();
    }

    ScratchDir dir;
};

TEST_F(UpdateBesideWindow, AnEditSavedBeforeTheUpdateStaysAndItsConflictIsListed) {
    QrvnDriver window(dir.Path(), dir / "QRVN");
    ASSERT_TRUE(window.Started()) << window.Screen();
    ASSERT_TRUE(window.ClearAndType(Corrected)) << window.Screen();
    window.Update();
    ASSERT_EQ(window.ShownCount(), 2) << window.Screen();
    window.CloseBox();

    const ProcessResult update = Run({"--update"});
    EXPECT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(update.out,
              "Not applied: change of 00501|NY|HOLTSVILLE|631 to 00501|NY|HOLTSVILLE|934: the row was changed or "
              "deleted by users since the last import\n"
              "Update: 0 added, 0 changed, 0 removed, 1 not applied\n");
    EXPECT_EQ(window.ShownCount(), 2) << "the window goes on: " << window.Screen();
    window.Kill();
    EXPECT_TRUE(TableHolds(Corrected.Record()));
}

TEST_F(UpdateBesideWindow, AnEditSavedAfterTheUpdateStandsAndTheShippedChangeIsListedBesideIt) {
    QrvnDriver window(dir.Path(), dir / "QRVN");
    ASSERT_TRUE(window.Started()) << window.Screen();
    ASSERT_TRUE(window.ClearAndType(Corrected)) << window.Screen();

    const ProcessResult update = Run({"--update"});
    EXPECT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(update.out, "Update: 0 added, 1 changed, 0 removed, 0 not applied\n");

    window.Update();
    ASSERT_EQ(window.ShownCount(), 2) << window.Screen();
    window.Kill();
    EXPECT_TRUE(TableHolds(Corrected.Record()));
    EXPECT_EQ(Run({"--changes"}).out,
              "change,zip,state,city,area_code,shipped_zip,shipped_state,shipped_city,shipped_area_code\r\n"
              "changed,00501,NY,HOLTSVILLE CORRECTED,631,00501,NY,HOLTSVILLE,934\r\n");
}

}  // namespace
}  // namespace qrvn::testing
