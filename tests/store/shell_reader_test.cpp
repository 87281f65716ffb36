// A store file read by the stock sqlite3 shell, which loads nothing of ours: it reads the
// table by its columns' own names; its writes are refused and leave the file as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

// Before each test, builds a four-row database and closes every table, so that the shell runs
// against a file this process no longer has open; the shell is found on PATH.
class ShellReader : public ZipTableTest {
protected:
    void SetUp() override {
        shell_ = InstalledProgram("sqlite3");
        // With no sqlite3 on PATH the test is skipped, except in CI where it fails so that the
        // check cannot silently go unrun.
        if (shell_.empty()) {
            if (InCi()) FAIL() << "the sqlite3 shell is not installed (scripts/install-deps.sh installs it)";
            GTEST_SKIP() << "the sqlite3 shell is not installed";
        }
        // Three MI rows and one NY row, with cities in mixed case, inserted in this order; the
        // listing by rowid below expects exactly this order back.
        Open({"49085|MI|Saint Joseph|269", "49022|MI|benton harbor|269", "10001|NY|New York|212",
              "49001|MI|KALAMAZOO|269"});
        CloseAll();
    }
    // Options go before the database path and the SQL goes last, as one argument, so each call is
    // a single statement; the shell runs in the database's folder.
    ProcessResult Shell(const std::vector<std::string>& options, const std::string& sql) {
        std::vector<std::string> args = options;
        args.push_back(File().string());
        args.push_back(sql);
        return RunProcess(shell_, args, File().parent_path());
    }
    std::filesystem::path shell_;
};

TEST_F(ShellReader, ReadsTheTableByItsColumnNames) {
    const ProcessResult listed =
        Shell({"-readonly"}, "SELECT ZipCode, State, City, AreaCode FROM QorvInfo ORDER BY rowid");
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "49085|MI|Saint Joseph|269\n49022|MI|benton harbor|269\n10001|NY|New York|212\n49001|MI|KALAMAZOO|269\n");
    const ProcessResult found = Shell({"-readonly"}, "SELECT count(*) FROM QorvInfo WHERE State = 'MI'");
    EXPECT_EQ(found.out, "3\n") << found.err;
    const ProcessResult all = Shell({"-readonly"}, "SELECT * FROM QorvInfo WHERE ZipCode = '10001'");
    // The row id is 3 because 10001 was the third row Open inserted.
    EXPECT_EQ(all.out, "3|10001|NY|New York|212\n") << all.err;  // the row id, then the columns
}

TEST_F(ShellReader, WritesAreRefusedAndChangeNothing) {
    // Without -readonly the shell tries to write, and each statement must end with a nonzero exit
    // code.
    for (const char* write : {"INSERT INTO QorvInfo (ZipCode, State, City, AreaCode) VALUES ('1', 'NY', 'A', '1')",
                              "UPDATE QorvInfo SET City = 'X'", "DELETE FROM QorvInfo WHERE ZipCode = '10001'"}) {
        EXPECT_NE(Shell({}, write).exitCode, 0) << write;
    }
    // Reopening through the store shows the refused writes left four rows and an intact STATE
    // index.
    OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor());
    EXPECT_EQ(RecordCount(kHandle), 4u);
    SetIndex(kHandle, "STATE");
    // MI comes before NY, and within MI the expected order matches the cities with case ignored:
    // benton harbor, KALAMAZOO, Saint Joseph.
    EXPECT_EQ(ZipsForward(kHandle), (std::vector<std::string>{"49022", "49001", "49085", "10001"}));
}

}  // namespace
}  // namespace qrvn::testing
