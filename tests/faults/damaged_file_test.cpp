// QRVS on a damaged database file: it ends with "Database needs repair" on standard
// error and exit status 1, or, where the damage lies in a page the search does not
// read, gives the very answer it gives on the intact file. Never a crash, never a hang,
// never a wrong listing.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "store/zip_table.h"
#include "tests/faults/fault_seed.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int Trials = 200;
constexpr int FixtureRows = 3000;
// An empty city and state: the listing runs through the whole STATE index, reading
// every record, so that damage anywhere in the table or that index is met.
const std::string WholeListing = ",";

// The first rows of the real zip code table, "ZIP|ST|CITY|AC" each.
std::vector<std::string> RealRows(int count) {
    std::ifstream in(fs::path(QRVN_TEST_SOURCE_DIR) / "data" / "us-zipcodes.txt", std::ios::binary);
    std::vector<std::string> rows;
    for (std::string line; static_cast<int>(rows.size()) < count && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        rows.push_back(line);
    }
    return rows;
}

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class DamagedFile : public ::testing::Test {
protected:
    DamagedFile() { CopyProgram("QRVS", dir.Path()); }

    // QRVS's answer on whatever QRVN.DBZ now holds, with nothing left beside it.
    ProcessResult Search() {
        for (const char* companion : {"-wal", "-shm"}) fs::remove(dir / (std::string(DatabaseFileName) + companion));
        return RunProcess(dir / "QRVS", {WholeListing}, dir.Path(), "", 20s);
    }

    // What QRVS says of a damaged file: the store's message after its name and the path.
    std::string NeedsRepair() const {
        return "qrvs: " + (fs::canonical(dir.Path()) / DatabaseFileName).string() + ": Database needs repair\n";
    }

    ScratchDir dir;
};

// A plain SQLite database with a table and an index of the same names, made by the
// sqlite3 shell.
void MakeForeignDatabase(const fs::path& file) {
    const ProcessResult made = RunProcess("/usr/bin/sqlite3",
                                          {file.string(),
                                           "CREATE TABLE QorvInfo (ZipCode TEXT, State TEXT, City TEXT, AreaCode TEXT);"
                                           "CREATE INDEX STATE ON QorvInfo (State, City, ZipCode);"
                                           "INSERT INTO QorvInfo VALUES ('49011', 'MI', 'ATHENS', '269');"},
                                          file.parent_path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
}

TEST_F(DamagedFile, ForeignEmptyOrTextFileNeedsRepair) {
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
        {"empty", [](const fs::path& file) { WriteBytes(file, ""); }},
        {"text",
         [](const fs::path& file) { WriteBytes(file, "00501|NY|HOLTSVILLE|631\r\n00544|NY|HOLTSVILLE|631\r\n"); }},
        {"another SQLite database", MakeForeignDatabase},
    };
    for (const auto& [name, make] : cases) {
        fs::remove(dir / DatabaseFileName);
        make(dir / DatabaseFileName);
        const ProcessResult answer = Search();
        EXPECT_EQ(answer.err, NeedsRepair()) << name;
        EXPECT_EQ(answer.exitCode, 1) << name;
    }
}

// One kind of damage: changes bytes (a copy of the intact file) at random.
struct Damage {
    const char* name;
    std::function<void(std::string& bytes, std::mt19937_64& random)> apply;
};

std::size_t Anywhere(const std::string& bytes, std::mt19937_64& random) {
    return static_cast<std::size_t>(Between(random, 0, static_cast<int>(bytes.size()) - 1));
}

char AnyByte(std::mt19937_64& random) { return static_cast<char>(Between(random, 0, 255)); }

const std::vector<Damage> Damages = {
    {"random bytes",
     [](std::string& bytes, std::mt19937_64& random) {
         for (int n = Between(random, 1, 16); n > 0; --n) bytes[Anywhere(bytes, random)] = AnyByte(random);
     }},
    {"random run",
     [](std::string& bytes, std::mt19937_64& random) {
         const std::size_t at = Anywhere(bytes, random);
         const std::size_t length =
             std::min<std::size_t>(static_cast<std::size_t>(Between(random, 1, 4096)), bytes.size() - at);
         for (std::size_t i = at; i < at + length; ++i) bytes[i] = AnyByte(random);
     }},
    {"zeroed page",
     [](std::string& bytes, std::mt19937_64& random) {
         constexpr std::size_t page = 4096;
         const std::size_t at = Anywhere(bytes, random) / page * page;
         std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), std::min(page, bytes.size() - at), '\0');
     }},
    {"truncation", [](std::string& bytes, std::mt19937_64& random) { bytes.resize(Anywhere(bytes, random)); }},
};

TEST_F(DamagedFile, RandomDamageNeedsRepairOrLeavesTheAnswerAsItWas) {
    const fs::path file = dir / DatabaseFileName;
    MakeZipDatabase(file, RealRows(FixtureRows));
    const std::string intact = FileBytes(file);
    const ProcessResult intactAnswer = Search();
    ASSERT_EQ(intactAnswer.exitCode, 0) << intactAnswer.err;

    std::mt19937_64 random = SeededRandom();
    std::map<std::string, std::map<std::string, int>> outcomes;  // damage, outcome: trials
    for (int trial = 0; trial < Trials; ++trial) {
        const Damage& damage = Damages[static_cast<std::size_t>(trial) % Damages.size()];
        std::string bytes = intact;
        damage.apply(bytes, random);
        WriteBytes(file, bytes);
        const ProcessResult answer = Search();
        std::string outcome;
        if (answer.exitCode == 1 && answer.err == NeedsRepair()) {
            outcome = "repair";
        } else if (answer.exitCode == 0 && answer.err.empty() && answer.out == intactAnswer.out) {
            outcome = "correct answer";
        } else {
            outcome = answer.timedOut ? "hang" : answer.exitCode > 128 ? "crash" : "wrong answer";
            ADD_FAILURE() << "trial " << trial << " (" << damage.name << "): " << outcome << ", exit status "
                          << answer.exitCode << ", stderr [" << answer.err << "]";
        }
        ++outcomes[damage.name][outcome];
    }
    for (const auto& [damage, counts] : outcomes) {
        std::cout << damage << ":";
        for (const auto& [outcome, trials] : counts) std::cout << " " << outcome << " " << trials;
        std::cout << std::endl;
    }
}

}  // namespace
}  // namespace qrvn::testing
