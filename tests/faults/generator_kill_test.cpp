// QRVNGEN killed (SIGKILL) at random moments of a build from the shipped import files and
// of an update, run after run in the same folder as a user would after each crash.
// A build replaces an old database only once complete: every kill leaves the old
// database or the new one, whole (every row, every index complete), never a mix, and
// QRVS answers from it. An update is one batch: every kill leaves the table before the
// update or after it. A run to its end afterwards gives the whole new table.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "store/zip_table.h"
#include "tests/faults/fault_seed.h"
#include "tests/faults/shipped_files.h"
#include "tests/faults/table_check.h"
#include "tests/qrvngen/gen_files.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int Kills = 30;

const std::vector<std::string> OldRows = {"49085|MI|SAINT JOSEPH|269", "30601|GA|ATHENS|706",
                                          "49011|MI|ATHENS|616"};

class GeneratorKills : public ::testing::Test {
protected:
    GeneratorKills() {
        CopyGenerator(dir.Path());
        CopyProgram("QRVS", dir.Path());
    }

    // Runs the generator with args (the answer YES for a build); kills it when it runs
    // longer than limit.
    ProcessResult Generate(std::chrono::milliseconds limit, const std::vector<std::string>& args = {}) {
        return RunProcess(dir / "QRVNGEN", args, dir.Path(), args.empty() ? "YES\n" : "", limit);
    }

    // What the last run left, copied with whatever lies beside the database file, so
    // that reading it (which may replay and remove the log of a killed run) leaves the
    // next run to meet the files as the kill left them.
    void CopyLeftovers() {
        fs::remove_all(copy.Path());
        fs::create_directory(copy.Path());
        CopyProgram("QRVS", copy.Path());
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            if (entry.path().filename().string().starts_with(DatabaseFileName)) {
                fs::copy_file(entry.path(), copy / entry.path().filename().string());
            }
        }
    }

    // The old database in place of whatever the folder holds.
    void PutOldDatabase() {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(dir / (std::string(DatabaseFileName) + suffix));
        MakeZipDatabase(dir / DatabaseFileName, OldRows);
    }

    ProcessResult Qrvs(const ScratchDir& where) { return RunProcess(where / "QRVS", {"Athens, MI"}, where.Path()); }

    // How long a whole run of args takes here.
    std::chrono::milliseconds Timed(const std::vector<std::string>& args) {
        const auto started = std::chrono::steady_clock::now();
        const ProcessResult whole = Generate(300s, args);
        EXPECT_EQ(whole.exitCode, 0) << whole.err;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    }

    ScratchDir dir;
    ScratchDir copy;
};

TEST_F(GeneratorKills, EveryKillLeavesTheOldDatabaseOrTheNewOneWhole) {
    const std::chrono::milliseconds buildTime = Timed({});
    const TableContents built = ReadTable(dir / DatabaseFileName);
    ASSERT_EQ(built.failure, "");
    ASSERT_EQ(built.indexes, 3);
    ASSERT_EQ(built.indexProblem, "");
    const ProcessResult newAnswer = Qrvs(dir);
    PutOldDatabase();
    const TableContents old = ReadTable(dir / DatabaseFileName);
    const ProcessResult oldAnswer = Qrvs(dir);
    ASSERT_NE(oldAnswer.out, newAnswer.out);

    std::mt19937_64 random = SeededRandom();
    int killed = 0, oldLeft = 0, newLeft = 0;
    for (int attempt = 0; attempt < Kills; ++attempt) {
        const std::chrono::milliseconds delay(Between(random, 0, static_cast<int>(buildTime.count() * 11 / 10)));
        SCOPED_TRACE("run " + std::to_string(attempt) + " killed after " + std::to_string(delay.count()) + " ms");
        const ProcessResult run = Generate(delay);
        if (run.timedOut) {
            ++killed;
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.err;
        }
        ASSERT_TRUE(fs::exists(dir / DatabaseFileName));
        CopyLeftovers();
        const TableContents left = ReadTable(copy / DatabaseFileName);
        ASSERT_EQ(left.failure, "");
        EXPECT_EQ(left.indexProblem, "");
        EXPECT_EQ(left.indexes, 3);
        const bool isOld = left.records == old.records;
        EXPECT_TRUE(isOld || left.records == built.records) << "neither the old database nor the new one";
        const ProcessResult answer = Qrvs(copy);
        EXPECT_EQ(answer.exitCode, 0) << answer.err;
        EXPECT_EQ(answer.out, isOld ? oldAnswer.out : newAnswer.out);
        if (isOld) {
            ++oldLeft;
        } else {
            ++newLeft;
            PutOldDatabase();
        }
    }
    std::cout << Kills << " runs, " << killed << " killed: old database left " << oldLeft << ", new one " << newLeft
              << std::endl;

    const ProcessResult last = Generate(300s);
    ASSERT_EQ(last.exitCode, 0) << last.err;
    const TableContents rebuilt = ReadTable(dir / DatabaseFileName);
    EXPECT_EQ(rebuilt.failure, "");
    EXPECT_EQ(rebuilt.indexes, 3);
    EXPECT_EQ(rebuilt.indexProblem, "");
    EXPECT_TRUE(rebuilt.records == built.records);
}

// Updates that go back and forth between two sets of import files (a third of the rows
// replaced by others), each killed at a random moment: the table always holds one of the
// two sets whole, with complete indexes.
TEST_F(GeneratorKills, EveryKillOfAnUpdateLeavesTheTableBeforeOrAfterIt) {
    std::vector<std::string> first = NumberedRows(0, 30000);
    std::vector<std::string> second(first.begin() + 10000, first.end());
    for (const std::string& row : NumberedRows(50000, 10000)) second.push_back(row);
    const auto ship = [&](const std::vector<std::string>& rows) {
        WriteImportFiles(dir.Path(), {rows, {}, {}, {}, {}});
        std::vector<std::string> records;
        for (const std::string& row : rows) records.push_back(Record(row));
        std::sort(records.begin(), records.end());
        return records;
    };
    const std::vector<std::string> firstRecords = ship(first);
    ASSERT_EQ(Generate(300s).exitCode, 0);
    const std::vector<std::string> secondRecords = ship(second);
    const std::chrono::milliseconds updateTime = Timed({"--update"});
    bool onSecond = true;

    std::mt19937_64 random = SeededRandom();
    int killed = 0, applied = 0;
    for (int attempt = 0; attempt < Kills; ++attempt) {
        ship(onSecond ? first : second);
        const std::chrono::milliseconds delay(Between(random, 0, static_cast<int>(updateTime.count() * 11 / 10)));
        SCOPED_TRACE("update " + std::to_string(attempt) + " killed after " + std::to_string(delay.count()) + " ms");
        const ProcessResult run = Generate(delay, {"--update"});
        if (run.timedOut) ++killed;
        const TableContents left = ReadTable(dir / DatabaseFileName);
        ASSERT_EQ(left.failure, "");
        EXPECT_EQ(left.indexes, 3);
        EXPECT_EQ(left.indexProblem, "");
        const std::vector<std::string> records = Sorted(left.records);
        const bool moved = records == (onSecond ? firstRecords : secondRecords);
        EXPECT_TRUE(moved || records == (onSecond ? secondRecords : firstRecords)) << "half an update";
        if (!run.timedOut) {
            EXPECT_TRUE(moved) << run.err;
        }
        if (moved) {
            ++applied;
            onSecond = !onSecond;
        }
    }
    std::cout << Kills << " updates, " << killed << " killed, " << applied << " applied" << std::endl;
    EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace qrvn::testing
