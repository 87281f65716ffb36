// QRVNGEN killed (SIGKILL) at random moments of a build from the shipped import files,
// run after run in the same folder as a user would after each crash: every kill leaves
// either no database file or one that opens, holding the first rows of the import in
// import order, and every index that it holds lists all of them in key order. A build
// run to its end afterwards gives the whole database.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "store/zip_table.h"
#include "tests/faults/fault_seed.h"
#include "tests/faults/shipped_files.h"
#include "tests/faults/table_check.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int Kills = 30;

class GeneratorKills : public ::testing::Test {
protected:
    GeneratorKills() {
        CopyGenerator(dir.Path());
        CopyProgram("QRVS", dir.Path());
    }

    // Runs the generator with the answer YES; kills it when it runs longer than limit.
    ProcessResult Generate(std::chrono::milliseconds limit) {
        return RunProcess(dir / "QRVNGEN", {}, dir.Path(), "YES\n", limit);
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

    ProcessResult Qrvs(const ScratchDir& where) { return RunProcess(where / "QRVS", {"Athens, MI"}, where.Path()); }

    ScratchDir dir;
    ScratchDir copy;
};

TEST_F(GeneratorKills, EveryKillLeavesNoFileOrAFileThatOpensWithCompleteIndexes) {
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult whole = Generate(300s);
    const auto buildTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const TableContents built = ReadTable(dir / DatabaseFileName);
    ASSERT_EQ(built.failure, "");
    ASSERT_EQ(built.indexes, 3);
    ASSERT_EQ(built.indexProblem, "");
    const ProcessResult intactAnswer = Qrvs(dir);

    std::mt19937_64 random = SeededRandom();
    int killed = 0, noFile = 0, withoutIndexes = 0, someIndexes = 0, allIndexes = 0;
    for (int attempt = 0; attempt < Kills; ++attempt) {
        const std::chrono::milliseconds delay(Between(random, 0, static_cast<int>(buildTime.count() * 11 / 10)));
        SCOPED_TRACE("run " + std::to_string(attempt) + " killed after " + std::to_string(delay.count()) + " ms");
        const ProcessResult run = Generate(delay);
        if (run.timedOut) {
            ++killed;
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.err;
        }
        if (!fs::exists(dir / DatabaseFileName)) {
            ++noFile;
            continue;
        }
        CopyLeftovers();
        const TableContents left = ReadTable(copy / DatabaseFileName);
        ASSERT_EQ(left.failure, "");
        EXPECT_EQ(left.indexProblem, "");
        EXPECT_TRUE(BeginsWith(built.records, left.records))
            << "the " << left.records.size() << " rows are not the first rows of the import";
        if (left.indexes > 0) {
            EXPECT_EQ(left.records.size(), built.records.size()) << "indexes before every row is in";
        }
        (left.indexes == 0 ? withoutIndexes : left.indexes < 3 ? someIndexes : allIndexes)++;

        const ProcessResult answer = Qrvs(copy);
        if (left.indexes < 2) {
            EXPECT_EQ(answer.err, "qrvs: " + (fs::canonical(copy.Path()) / DatabaseFileName).string() + ": Index not found\n");
        } else {
            EXPECT_EQ(answer.exitCode, 0) << answer.err;
            EXPECT_EQ(answer.out, intactAnswer.out);
        }
    }
    std::cout << Kills << " runs, " << killed << " killed: no file " << noFile << ", rows without indexes "
              << withoutIndexes << ", some indexes " << someIndexes << ", all indexes " << allIndexes << std::endl;

    const ProcessResult last = Generate(300s);
    ASSERT_EQ(last.exitCode, 0) << last.err;
    const TableContents rebuilt = ReadTable(dir / DatabaseFileName);
    EXPECT_EQ(rebuilt.failure, "");
    EXPECT_EQ(rebuilt.indexes, 3);
    EXPECT_EQ(rebuilt.indexProblem, "");
    EXPECT_TRUE(rebuilt.records == built.records);
}

}  // namespace
}  // namespace qrvn::testing
