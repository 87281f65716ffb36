// A store file read by the stock sqlite3 shell, which loads nothing of ours: it reads the
// table by its columns' own names and seeks in the indexes by their keys; its inserts
// and updates are refused and leave the file as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

class ShellReader : public ZipTableTest {
protected:
    void SetUp() override {
        shell_ = InstalledProgram("sqlite3");
        if (shell_.empty()) {
            if (InCi()) FAIL() << "the sqlite3 shell is not installed (scripts/install-deps.sh installs it)";
            GTEST_SKIP() << "the sqlite3 shell is not installed";
        }
        Open({"49085|MI|Saint Joseph|269", "49022|MI|benton harbor|269", "10001|NY|New York|212",
              "49001|MI|KALAMAZOO|269"});
        CloseAll();
    }
    ProcessResult Shell(const std::vector<std::string>& options, const std::string& sql) {
        std::vector<std::string> args = options;
        args.push_back(File().string());
        args.push_back(sql);
        return RunProcess(shell_, args, File().parent_path());
    }
    std::filesystem::path shell_;
};

TEST_F(ShellReader, ReadsTheTableByItsColumnNamesInIndexOrder) {
    const ProcessResult listed = Shell({"-readonly"}, R"(SELECT ZipCode, State, City, AreaCode FROM QorvInfo
        ORDER BY "State:key", "City:key", "ZipCode:key")");
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "49022|MI|benton harbor|269\n49001|MI|KALAMAZOO|269\n49085|MI|Saint Joseph|269\n10001|NY|New York|212\n");
    EXPECT_EQ(Shell({"-readonly"}, "SELECT * FROM QorvInfo").exitCode, 0);
}

TEST_F(ShellReader, SeeksWithTheIndexOnKeysThatAreTheCapitalizedText) {
    const std::string seek = R"(FROM QorvInfo WHERE "State:key" = 'MI' AND "City:key" >= 'SAINT'
        ORDER BY "State:key", "City:key", "ZipCode:key" LIMIT 1)";
    const ProcessResult found = Shell({"-readonly"}, "SELECT ZipCode " + seek);
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.out, "49085\n");
    EXPECT_NE(Shell({"-readonly"}, "EXPLAIN QUERY PLAN SELECT ZipCode " + seek).out.find("QorvInfo:STATE"),
              std::string::npos);
}

TEST_F(ShellReader, InsertsAndUpdatesAreRefusedAndChangeNothing) {
    EXPECT_NE(Shell({}, "INSERT INTO QorvInfo (ZipCode, State, City, AreaCode) VALUES ('1', 'NY', 'A', '1')").exitCode,
              0);
    EXPECT_NE(Shell({}, "UPDATE QorvInfo SET City = 'X'").exitCode, 0);
    OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor());
    EXPECT_EQ(RecordCount(kHandle), 4u);
    SetIndex(kHandle, "STATE");
    EXPECT_EQ(ZipsForward(kHandle), (std::vector<std::string>{"49022", "49001", "49085", "10001"}));
}

}  // namespace
}  // namespace qrvn::testing
