// Database files of earlier formats (tests/store/fixtures, each made by the store of its
// day) brought to this version's format by a program that may write them, every row kept
// in its place; refused, and left as they were, for a program that only reads or may not
// write; and a kill at any moment of the carrying leaves one format or the other.

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;

constexpr TableHandle kHandle = 1;
constexpr int kCurrentFormat = 4;

struct FormatCase {
    const char* name;
    int format;          // as the cause names it
    int headerVersion;   // the header's user version
};
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

const FormatCase kFormats[] = {
    {"Format1", 1, 0},
    {"Format2", 2, 2},
    {"Format3", 3, 3},
};

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The header's user version, read with SQLite alone.
int HeaderVersion(const fs::path& file) {
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW) {
            version = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close_v2(db);
    return version;
}

// Every city in the current index's order, without blank fill.
std::vector<std::string> CitiesForward() {
    std::vector<std::string> cities;
    for (MoveFirst(kHandle); !AtEnd(kHandle); MoveNext(kHandle)) {
        std::string city = Current(kHandle).Get(ZipField::City);
        city.erase(city.find_last_not_of(' ') + 1);
        cities.push_back(city);
    }
    return cities;
}

// The fixture's rows (EarlierFormatDatabase), as the null index lists them.
const std::vector<std::string> kInsertionOrder = {"Ca\xf1on City", "Espa\xf1ola", "New York", "CA\xd1ON CITY",
                                                  "Adjuntas", "ESPA\xd1OLA", "Anchorage"};
// The small accented letters rank with their capitals: each pair is equal, in the order
// of insertion.
const std::vector<std::string> kCityOrder = {"Adjuntas", "Anchorage", "Ca\xf1on City", "CA\xd1ON CITY",
                                             "Espa\xf1ola", "ESPA\xd1OLA", "New York"};
const std::vector<std::string> kZipOrder = {"00601", "10001", "81212", "81212", "87532", "87532", "99501"};

class EarlierFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        fs::copy_file(EarlierFormatDatabase(GetParam().format), File());
    }
    void TearDown() override { CloseAll(); }
    fs::path File() const { return folder_ / DatabaseFileName; }

    // Opens the table and checks every row, in each order, and that it takes writes.
    void ExpectCarriedForward() {
        OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor());
        EXPECT_EQ(RecordCount(kHandle), kInsertionOrder.size());
        EXPECT_EQ(CitiesForward(), kInsertionOrder);
        SetIndex(kHandle, "CITY");
        EXPECT_EQ(CitiesForward(), kCityOrder);
        SeekGreaterOrEqual(kHandle, {"ESPA\xd1OLA"});
        EXPECT_EQ(Current(kHandle).Get(ZipField::City).substr(0, 8), "Espa\xf1ola");
        SetIndex(kHandle, "ZIP");
        EXPECT_EQ(ZipsForward(kHandle), kZipOrder);
        SetIndex(kHandle, "STATE");
        MoveFirst(kHandle);
        EXPECT_EQ(Current(kHandle).Get(ZipField::State), "AK");
        InsertRecord(kHandle, RecordOf("00501|NY|Holtsville|631").Bytes());
        SetIndex(kHandle, "ZIP");
        MoveFirst(kHandle);
        EXPECT_EQ(CurrentZip(kHandle), "00501");
        CloseAll();
        EXPECT_EQ(HeaderVersion(File()), kCurrentFormat);
    }

    ScratchDir folder_;
};

TEST_P(EarlierFormat, OpenedByAWriterKeepsEveryRowInItsPlaceAndTakesThisFormat) {
    EXPECT_EQ(HeaderVersion(File()), GetParam().headerVersion);
    ExpectCarriedForward();
}

// A program that only reads, or may not write, is refused with the cause and the command
// that mends the file, and changes no byte of it.
struct RefusalCase {
    const char* name;
    bool needsRoot;
    void (*becomeReader)(const fs::path& folder);
};

void OnlyRead(const fs::path&) { ReadDatabasesOnly(); }

void BecomeNobody(const fs::path& folder) {
    constexpr uid_t kNobody = 65534;
    ::chmod(folder.c_str(), 0755);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) std::abort();
}

const RefusalCase kRefusals[] = {
    {"ProgramThatOnlyReads", false, OnlyRead},
    {"UserWhoMayNotWrite", true, BecomeNobody},
};

TEST_P(EarlierFormat, RefusedWithItsCauseToAReaderChangingNothing) {
    for (const RefusalCase& refusal : kRefusals) {
        SCOPED_TRACE(refusal.name);
        if (refusal.needsRoot && ::geteuid() != 0) {
            if (InCi()) ADD_FAILURE() << "needs root under QRVN_CI=1";
            continue;
        }
        const std::string before = FileBytes(File());
        const std::string file = File().string();
        const fs::path folder = folder_.Path();
        const std::string seen = InChild([&] {
            refusal.becomeReader(folder);
            try {
                OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor());
            } catch (const StoreError& failure) {
                return std::string(failure.what()) + "\n" + failure.Cause();
            }
            return std::string("opened");
        });
        EXPECT_EQ(seen, "Database needs repair\nthe file is of an earlier Quorvane's format (" +
                            std::to_string(GetParam().format) +
                            "); a user who may write it brings it to this version's, keeping every row, with: "
                            "qrvngen --update");
        EXPECT_TRUE(FileBytes(File()) == before) << "the file changed";
    }
    ExpectCarriedForward();
}

// Kills a program while it carries the file forward, at moments spread over the time an
// unhurried one takes; the file then holds one format whole, and the next writer carries
// it forward with every row.
TEST_P(EarlierFormat, KilledWhileCarryingLeavesOneFormatOrTheOther) {
    const fs::path fixture = folder_ / "fixture.dbz";
    fs::copy_file(File(), fixture);
    const std::string file = File().string();
    auto carry = [file](const ChildPipes& pipes) {
        pipes.AwaitSignal();
        OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor());
        CloseAll();
        pipes.Signal();
    };
    const auto freshCopy = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file + suffix);
        fs::copy_file(fixture, File());
    };
    // The quickest of a few unhurried runs: the first one also pays for cold caches.
    auto span = std::chrono::microseconds::max();
    for (int run = 0; run < 3; ++run) {
        freshCopy();
        const auto started = std::chrono::steady_clock::now();
        ChildProcess unhurried(carry);
        unhurried.Signal();
        ASSERT_TRUE(unhurried.ReadBytes(1));
        span = std::min(span, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started));
    }
    std::mt19937 random(20);
    for (int round = 0; round < 12; ++round) {
        freshCopy();
        {
            ChildProcess killed(carry);
            killed.Signal();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (span.count() + 1)));
            killed.Kill();
        }
        // The header as the log has it, as the next program reads it.
        const int version = HeaderVersion(File());
        EXPECT_TRUE(version == GetParam().headerVersion || version == kCurrentFormat) << version;
        const std::string rows = InChild([&] {
            OpenTable(file, ZipTableName, kHandle, ZipTableDescriptor());
            std::string listed;
            for (const std::string& city : CitiesForward()) listed += city + "|";
            SetIndex(kHandle, "CITY");
            for (const std::string& city : CitiesForward()) listed += city + "|";
            CloseAll();
            return listed;
        });
        std::string expected;
        for (const std::string& city : kInsertionOrder) expected += city + "|";
        for (const std::string& city : kCityOrder) expected += city + "|";
        EXPECT_EQ(rows, expected) << "round " << round;
    }
}

// Opening the table of file in this program gives "Database needs repair" with cause,
// and leaves every byte of the file as it was.
void ExpectRefusedChangingNothing(const fs::path& file, const std::string& cause) {
    const std::string before = FileBytes(file);
    try {
        OpenTable(file.string(), ZipTableName, kHandle, ZipTableDescriptor());
        ADD_FAILURE() << "opened";
    } catch (const StoreError& failure) {
        EXPECT_TRUE(failure.Is(StoreCode::NeedsRepair));
        EXPECT_EQ(failure.Cause(), cause);
    }
    CloseAll();
    EXPECT_TRUE(FileBytes(file) == before) << "the file changed";
}

// The joined key of format 3 for texts of letters, digits, blanks and Latin-1 letters,
// as SQLite's function qrvn_order_key of that day gave it: a letter as its capital, a
// code from 128 on as the code less 37 (the small Latin-1 letters kept apart), the keys
// of the arguments joined by a zero byte.
void Format3Key(sqlite3_context* context, int count, sqlite3_value** arguments) {
    std::string joined;
    for (int argument = 0; argument < count; ++argument) {
        std::string key(reinterpret_cast<const char*>(sqlite3_value_text(arguments[argument])),
                        static_cast<std::size_t>(sqlite3_value_bytes(arguments[argument])));
        key.erase(key.find_last_not_of(' ') + 1);
        for (char& c : key) {
            const auto code = static_cast<unsigned char>(c);
            c = static_cast<char>(code >= 128 ? code - 37 : std::toupper(code));
        }
        if (argument > 0) joined.push_back('\0');
        joined += key;
    }
    sqlite3_result_text(context, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
}

// A unique index of format 3 over City holds "Ca\xf1on City" and "CA\xd1ON CITY" apart;
// this version's order finds them equal, so the file cannot be carried forward.
TEST(UniqueIndexOfFormat3, RefusingThisOrdersKeysLeavesTheFileAsItWas) {
    const ScratchDir folder;
    const fs::path file = folder / DatabaseFileName;
    fs::copy_file(EarlierFormatDatabase(3), file);
    MakeZipDatabase(folder / "other.dbz", {});  // the store's page checksums become SQLite's default
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_create_function_v2(db, "qrvn_order_key", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, Format3Key, nullptr, nullptr, nullptr);
    EXPECT_EQ(sqlite3_exec(db, "CREATE UNIQUE INDEX \"QorvInfo:CITYZIP\" ON \"QorvInfo\" (qrvn_order_key(\"City\"))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    ExpectRefusedChangingNothing(file, "the file is of an earlier Quorvane's format (3) and a unique index of it holds "
                                       "keys that this version's text order finds equal: it cannot be brought to this "
                                       "version's format");
    EXPECT_EQ(HeaderVersion(file), 3);
}

TEST(LaterFormat, RefusedWithItsCauseChangingNothing) {
    const ScratchDir folder;
    const fs::path file = folder / DatabaseFileName;
    MakeZipDatabase(file, {"10001|NY|New York|212"});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);  // through the store's page checksums, now SQLite's default
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version=5", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ExpectRefusedChangingNothing(file, "the file is of a later Quorvane's format (5), which this version cannot read");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EarlierFormat, ::testing::ValuesIn(kFormats), CaseName());

}  // namespace
}  // namespace qrvn::testing
