// A disk that fills up (a small tmpfs, see small_disk.h) during a build and during
// edits in the window: the program ends with "Disk full" and exit status 1, and the
// file opens afterwards, the disk still full, with everything done before: the old
// database whole (a build replaces it only once complete), or every edit the window
// showed done. On a full disk QRVS still
// searches.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "store/zip_table.h"
#include "tests/faults/fault_seed.h"
#include "tests/faults/qrvn_driver.h"
#include "tests/faults/shipped_files.h"
#include "tests/faults/small_disk.h"
#include "tests/faults/table_check.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int MostEdits = 90;

class DiskFull : public ::testing::Test {
protected:
    // The programs and import files stay on the ordinary disk; the small disk holds only
    // the database file and what lies beside it.
    DiskFull() {
        CopyGenerator(programs.Path());
        CopyProgram("QRVN", programs.Path());
    }

    // Runs the generator in folder, with links to the import files there.
    ProcessResult Generate(const fs::path& folder) {
        for (const std::string& name : ImportFileNames()) fs::create_symlink(programs / name, folder / name);
        return RunProcess(programs / "QRVNGEN", {}, folder, "YES\n", 300s);
    }

    ScratchDir programs;
};

const std::vector<std::string> StartRows = {"00501|NY|HOLTSVILLE|631", "10001|NY|NEW YORK|212",
                                            "49085|MI|SAINT JOSEPH|269", "60601|IL|CHICAGO|312",
                                            "90001|CA|LOS ANGELES|323"};

TEST_F(DiskFull, DuringABuildTheGeneratorSaysSoAndLeavesTheOldDatabaseAnswering) {
    ScratchDir roomy;
    ASSERT_EQ(Generate(roomy.Path()).exitCode, 0);
    const TableContents built = ReadTable(roomy / DatabaseFileName);
    ASSERT_EQ(built.indexes, 3);
    const std::size_t builtSize = fs::file_size(roomy / DatabaseFileName);

    int importPhase = 0, indexPhase = 0, finished = 0;
    // The table is a small part of the built file (the indexes hold every column too),
    // so the smallest disk is an eighth of it; the largest holds the old database and
    // the new one beside it.
    for (const std::size_t eighths : {1, 2, 4, 6, 12}) {
        SCOPED_TRACE(std::to_string(eighths) + " eighths of the built file's size");
        const SmallDisk disk(builtSize * eighths / 8);
        ASSERT_EQ(disk.Failure(), "");
        MakeZipDatabase(disk / DatabaseFileName, StartRows);
        const TableContents old = ReadTable(disk / DatabaseFileName);
        const ProcessResult run = Generate(disk.Path());
        const TableContents left = ReadTable(disk / DatabaseFileName);
        ASSERT_EQ(left.failure, "");
        EXPECT_EQ(left.indexProblem, "");
        EXPECT_EQ(left.indexes, 3);
        if (run.exitCode == 0) {
            ++finished;
            EXPECT_TRUE(left.records == built.records);
        } else {
            EXPECT_EQ(run.err, "qrvngen: QRVN.DBZ: Disk full\n");
            EXPECT_EQ(run.exitCode, 1);
            (run.out.find("Generating Zip Index") == std::string::npos ? importPhase : indexPhase)++;
            EXPECT_TRUE(left.records == old.records) << "the old database changed";
            EXPECT_FALSE(fs::exists(disk / (std::string(DatabaseFileName) + ".build"))) << "the build takes room";
        }
    }
    std::cout << "disk full during the import " << importPhase << ", during the indexes " << indexPhase
              << ", build finished " << finished << std::endl;
    EXPECT_GT(importPhase, 0);
    EXPECT_GT(indexPhase, 0);
    EXPECT_GT(finished, 0);
}

TEST_F(DiskFull, DuringEditsTheWindowEndsWithDiskFullKeepingEveryEditItShowedDone) {
    SmallDisk disk(1 << 20);
    ASSERT_EQ(disk.Failure(), "");
    MakeZipDatabase(disk / DatabaseFileName, StartRows);
    std::vector<std::string> acknowledged;
    for (const std::string& row : StartRows) acknowledged.push_back(Record(row));

    QrvnDriver qrvn(disk.Path(), programs / "QRVN");
    ASSERT_TRUE(qrvn.Started()) << qrvn.Screen();
    std::mt19937_64 random = SeededRandom();
    const std::size_t left = static_cast<std::size_t>(Between(random, 0, 160)) * 1024;
    ASSERT_TRUE(disk.FillLeaving(left));

    // Add a row, update it (it stays current) into another, delete that; again and again.
    int done = 0;
    std::optional<long> count;
    for (; done < MostEdits; ++done) {
        std::vector<std::string> after = acknowledged;
        const TypedRow row{"FULL " + std::to_string(done), "MI", std::to_string(91000 + done), "269"};
        if (done % 3 == 0) {
            ASSERT_TRUE(qrvn.ClearAndType(row)) << qrvn.Screen();
            qrvn.Add();
            after.push_back(row.Record());
        } else if (done % 3 == 1) {
            ASSERT_TRUE(qrvn.ClearAndType(row)) << qrvn.Screen();
            qrvn.Update();
            after.back() = row.Record();
        } else {
            qrvn.Delete();
            after.pop_back();
        }
        count = qrvn.ShownCount();
        if (!count) break;
        ASSERT_EQ(*count, static_cast<long>(after.size())) << qrvn.Screen();
        qrvn.CloseBox();
        acknowledged = after;
    }
    std::cout << done << " edits shown done with " << left << " bytes left, then the disk was full" << std::endl;
    ASSERT_FALSE(count) << "the disk never filled";
    EXPECT_EQ(qrvn.ExitStatus(), 1);
    EXPECT_NE(qrvn.Screen().find("Disk full"), std::string::npos) << qrvn.Screen();

    const TableContents full = ReadTable(disk / DatabaseFileName);
    ASSERT_EQ(full.failure, "");
    EXPECT_EQ(full.indexes, 3);
    EXPECT_EQ(full.indexProblem, "");
    EXPECT_EQ(Sorted(full.records), Sorted(acknowledged));
}

TEST_F(DiskFull, QrvsSearchesOnAFullDisk) {
    // Room for the program (a sanitizer's build is large) and 8 MiB beside it.
    SmallDisk disk(std::filesystem::file_size(ProgramDir() / "QRVS") + (8 << 20));
    ASSERT_EQ(disk.Failure(), "");
    CopyProgram("QRVS", disk.Path());  // it looks for the database beside itself
    MakeZipDatabase(disk / DatabaseFileName, StartRows);
    ASSERT_TRUE(disk.FillLeaving(0));
    const ProcessResult run = RunProcess(disk / "QRVS", {"Saint Joseph, MI"}, disk.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("49085"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace qrvn::testing
