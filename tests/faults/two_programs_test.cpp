// QRVS run again and again while another program adds, updates and deletes rows
// through the store: no run fails, every listed row is one that the file held whole at
// some moment (never fields of two versions), and every listing is in STATE index order
// with no zip code twice (the writer never lets two rows share one). And the generator
// refusing to build the database again while a window has it open.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/faults/fault_seed.h"
#include "tests/faults/qrvn_driver.h"
#include "tests/faults/shipped_files.h"
#include "tests/faults/table_check.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int StartRows = 300;
constexpr int FirstZip = 10000;
constexpr auto WritingTime = 4s;

// Version generation of the row with zip code zip: every field tells both, so that a
// row mixed from two versions shows.
std::string Version(int zip, int generation) {
    const std::string state = std::string("S") + static_cast<char>('A' + generation % 26);
    const std::string city = "CITY " + std::to_string(zip) + " " + std::to_string(generation);
    const std::string areaCode = std::to_string(1000 + (zip + generation) % 1000).substr(1);
    return std::to_string(zip) + "|" + state + "|" + city + "|" + areaCode;
}

// One listed row of QRVS: the four fields in their columns, blanks dropped.
struct Listed {
    std::string state, city, zip, areaCode;
};

std::string Trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// The rows of a QRVS listing off a terminal: the lines after the seven header lines.
std::vector<Listed> RowsOf(const std::string& out) {
    std::istringstream lines(out);
    std::vector<Listed> rows;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        if (++number <= 7 || line.empty()) continue;
        line.resize(48, ' ');
        rows.push_back({Trimmed(line.substr(0, 3)), Trimmed(line.substr(4, 27)), Trimmed(line.substr(33, 10)),
                        Trimmed(line.substr(44, 4))});
    }
    return rows;
}

// Whether row is one version as Version wrote it.
bool IsWhole(const Listed& row) {
    int zip = 0, generation = 0;
    if (std::sscanf(row.city.c_str(), "CITY %d %d", &zip, &generation) != 2) return false;
    return Record(row.zip + "|" + row.state + "|" + row.city + "|" + row.areaCode) == Record(Version(zip, generation));
}

// Whether a comes before b in the STATE index (state, city, zip code); no two rows of
// this test share all three.
bool InStateOrder(const Listed& a, const Listed& b) {
    for (const auto field : {&Listed::state, &Listed::city, &Listed::zip}) {
        const int order = TextCompare(a.*field, b.*field);
        if (order != 0) return order < 0;
    }
    return false;
}

// Another program: adds, updates and deletes rows for WritingTime, keeping every zip
// code unique; ends with exit status 0 after writing the number of its edits to out, 1
// on a store failure.
[[noreturn]] void Write(const fs::path& file, std::uint64_t seed, int out) {
    std::mt19937_64 random(seed);
    try {
        std::vector<int> zips;
        for (int i = 0; i < StartRows; ++i) zips.push_back(FirstZip + i);
        int nextZip = FirstZip + StartRows, generation = 1, edits = 0;
        OpenTable(file.string(), ZipTableName, 1, ZipTableDescriptor());
        SetIndex(1, "ZIP");
        const auto until = std::chrono::steady_clock::now() + WritingTime;
        for (; std::chrono::steady_clock::now() < until; ++edits, ++generation) {
            const std::size_t at = static_cast<std::size_t>(Between(random, 0, static_cast<int>(zips.size()) - 1));
            switch (Between(random, 0, 2)) {
            case 0:
                zips.push_back(nextZip);
                InsertRecord(1, Record(Version(nextZip++, generation)));
                break;
            case 1:
                SeekGreaterOrEqual(1, {std::to_string(zips[at])});
                UpdateRecord(1, Record(Version(zips[at], generation)));
                break;
            default:
                SeekGreaterOrEqual(1, {std::to_string(zips[at])});
                DeleteRecord(1);
                zips.erase(zips.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        CloseAll();
        const std::string count = std::to_string(edits);
        ::_exit(::write(out, count.data(), count.size()) < 0 ? 1 : 0);
    } catch (const StoreError& failure) {
        std::fprintf(stderr, "writer: %s\n", failure.what());
        ::_exit(1);
    }
}

TEST(TwoPrograms, QrvsListsConsistentlyWhileAnotherProgramEdits) {
    ScratchDir dir;
    CopyProgram("QRVS", dir.Path());
    std::vector<std::string> rows;
    for (int i = 0; i < StartRows; ++i) rows.push_back(Version(FirstZip + i, 0));
    MakeZipDatabase(dir / DatabaseFileName, rows);

    std::mt19937_64 random = SeededRandom();
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(pipeEnds[0]);
        Write(dir / DatabaseFileName, random(), pipeEnds[1]);
    }
    ::close(pipeEnds[1]);

    int runs = 0, listed = 0;
    const auto until = std::chrono::steady_clock::now() + WritingTime;
    while (std::chrono::steady_clock::now() < until && !HasFailure()) {
        const ProcessResult run = RunProcess(dir / "QRVS", {","}, dir.Path());
        ++runs;
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<Listed> listing = RowsOf(run.out);
        std::set<std::string> zips;
        for (std::size_t i = 0; i < listing.size(); ++i) {
            const Listed& row = listing[i];
            EXPECT_TRUE(IsWhole(row)) << "run " << runs << ": torn row " << row.zip << " " << row.city;
            EXPECT_TRUE(zips.insert(row.zip).second) << "run " << runs << ": zip code " << row.zip << " listed twice";
            if (i > 0) {
                EXPECT_TRUE(InStateOrder(listing[i - 1], row))
                    << "run " << runs << ": " << listing[i - 1].city << " listed before " << row.city;
            }
        }
        listed += static_cast<int>(listing.size());
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    char count[32] = {};
    const ssize_t got = ::read(pipeEnds[0], count, sizeof count - 1);
    ::close(pipeEnds[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
    std::cout << runs << " QRVS runs listed " << listed << " rows while the writer made " << (got > 0 ? count : "?")
              << " edits" << std::endl;
    EXPECT_GT(runs, 10);
}

TEST(TwoPrograms, TheGeneratorRefusesWhileAWindowHasTheDatabaseOpenAndTheWindowsEditsStay) {
    ScratchDir dir;
    CopyGenerator(dir.Path());
    CopyProgram("QRVN", dir.Path());
    const std::vector<std::string> rows = {"00501|NY|HOLTSVILLE|631", "49085|MI|SAINT JOSEPH|269"};
    MakeZipDatabase(dir / DatabaseFileName, rows);
    QrvnDriver qrvn(dir.Path(), dir / "QRVN");
    ASSERT_TRUE(qrvn.Started()) << qrvn.Screen();

    const ProcessResult generator = RunProcess(dir / "QRVNGEN", {}, dir.Path(), "YES\n", 2min);
    EXPECT_EQ(generator.exitCode, 1);
    // It names the window: its program, process and user.
    const std::string refused = "qrvngen: QRVN.DBZ: Database in use by another program: the table is locked by QRVN (process ";
    EXPECT_EQ(generator.err.substr(0, refused.size()), refused);
    EXPECT_EQ(generator.err.substr(generator.err.find(", user ")),
              ", user " + std::string(::getpwuid(::getuid())->pw_name) + ")\n");
    const TypedRow added{"STAYS", "MI", "49999", "269"};
    ASSERT_TRUE(qrvn.ClearAndType(added)) << qrvn.Screen();
    qrvn.Add();
    EXPECT_EQ(qrvn.ShownCount(), 3) << qrvn.Screen();
    qrvn.Kill();

    const TableContents left = ReadTable(dir / DatabaseFileName);
    ASSERT_EQ(left.failure, "");
    EXPECT_EQ(left.indexes, 3);
    EXPECT_EQ(left.indexProblem, "");
    EXPECT_EQ(Sorted(left.records), Sorted({Record(rows[0]), Record(rows[1]), added.Record()}));
}

}  // namespace
}  // namespace qrvn::testing
