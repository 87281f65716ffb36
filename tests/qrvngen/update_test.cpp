// qrvngen --update and --changes as processes on a store file: shipped changes applied
// where no user's change stands against them, conflicts and the summary line on standard
// output, the users' changes listed as csv and json, a database with no last import,
// bad import files, an editor beside the update, and two updates at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/qrvngen/gen_files.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn {
namespace {

using testing::ScratchDir;

const std::vector<std::string> Shipped = {"10001|NY|NEW YORK|212", "10001|NY|MANHATTAN|212",
                                          "49085|MI|SAINT JOSEPH|269", "60601|IL|CHICAGO|312"};
// The next shipped data: NEW YORK's area code, SAINT JOSEPH's city and CHICAGO removed,
// AUSTIN added.
const std::vector<std::string> NextShipped = {"10001|NY|NEW YORK|646", "10001|NY|MANHATTAN|212",
                                              "49085|MI|ST JOSEPH|269", "73301|TX|AUSTIN|512"};

std::vector<std::string> Sorted(std::vector<std::string> rows) {
    std::vector<std::string> records;
    for (const std::string& row : rows) records.push_back(testing::RecordOf(row).Bytes());
    std::sort(records.begin(), records.end());
    return records;
}

class Update : public ::testing::Test {
protected:
    Update() { testing::CopyProgram("QRVNGEN", dir.Path()); }

    testing::ProcessResult Run(const std::vector<std::string>& args, const std::string& input = "") {
        return testing::RunProcess(dir / "QRVNGEN", args, dir.Path(), input);
    }
    void Ship(const std::vector<std::string>& rows) { testing::WriteImportFiles(dir.Path(), {rows, {}, {}, {}, {}}); }
    void Build(const std::vector<std::string>& rows) {
        Ship(rows);
        ASSERT_EQ(Run({}, "YES\n").exitCode, 0);
    }
    std::vector<std::string> Table() {
        std::vector<std::string> records = testing::RecordsInOrder(dir / DatabaseFileName, "ZIP");
        std::sort(records.begin(), records.end());
        return records;
    }
    // As a window does: the row of zip code zip whose city is city becomes row.
    void Edit(const std::string& zip, const std::string& city, const std::string& row) {
        OpenTable((dir / DatabaseFileName).string(), ZipTableName, 1, ZipTableDescriptor());
        SetIndex(1, "ZIP");
        std::string record(ZipRecordLength, ' ');
        for (SeekGreaterOrEqual(1, {zip}); !AtEnd(1); MoveNext(1)) {
            ReadRecord(1, record);
            if (record.substr(12, city.size()) == city) break;
        }
        ASSERT_FALSE(AtEnd(1)) << zip << " " << city;
        if (row.empty()) {
            DeleteRecord(1);
        } else {
            UpdateRecord(1, testing::RecordOf(row).Bytes());
        }
        CloseAll();
    }
    void Add(const std::string& row) {
        OpenTable((dir / DatabaseFileName).string(), ZipTableName, 1, ZipTableDescriptor());
        InsertRecord(1, testing::RecordOf(row).Bytes());
        CloseAll();
    }

    ScratchDir dir;
};

TEST_F(Update, AppliesTheShippedChangesNoUserChangeStandsAgainstAndListsTheOthers) {
    Build(Shipped);
    Edit("49085", "SAINT JOSEPH", "49085|MI|SAINT JOSEPH CITY|269");  // a correction
    Add("99999|ZZ|OUR OWN ROW|999");                                  // a row of the office's
    Ship(NextShipped);
    const testing::ProcessResult run = Run({"--update"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "Not applied: change of 49085|MI|SAINT JOSEPH|269 to 49085|MI|ST JOSEPH|269: the row was changed or "
              "deleted by users since the last import\n"
              "Update: 1 added, 1 changed, 1 removed, 1 not applied\n");
    EXPECT_EQ(Table(), Sorted({"10001|NY|NEW YORK|646", "10001|NY|MANHATTAN|212", "49085|MI|SAINT JOSEPH CITY|269",
                               "73301|TX|AUSTIN|512", "99999|ZZ|OUR OWN ROW|999"}));
    // The new import is the last import now: a second update has nothing to do, and the
    // users' changes are listed against it.
    EXPECT_EQ(Run({"--update"}).out, "Update: 0 added, 0 changed, 0 removed, 0 not applied\n");
    const testing::ProcessResult csv = Run({"--changes"});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "change,zip,state,city,area_code,shipped_zip,shipped_state,shipped_city,shipped_area_code\r\n"
              "changed,49085,MI,SAINT JOSEPH CITY,269,49085,MI,ST JOSEPH,269\r\n"
              "added,99999,ZZ,OUR OWN ROW,999,,,,\r\n");
}

TEST_F(Update, ChangesListsEveryKindOfUsersChangeAsCsvOrJson) {
    Build(Shipped);
    Edit("10001", "MANHATTAN", "10001|NY|MANHATTAN, \"UPPER\"|212");
    Edit("60601", "CHICAGO", "");
    Add("99999|ZZ|OUR OWN ROW|999");
    const testing::ProcessResult csv = Run({"--changes", "--format=csv"});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "change,zip,state,city,area_code,shipped_zip,shipped_state,shipped_city,shipped_area_code\r\n"
              "changed,10001,NY,\"MANHATTAN, \"\"UPPER\"\"\",212,10001,NY,MANHATTAN,212\r\n"
              "deleted,,,,,60601,IL,CHICAGO,312\r\n"
              "added,99999,ZZ,OUR OWN ROW,999,,,,\r\n");
    const testing::ProcessResult json = Run({"--changes", "--format", "json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out,
              "[\n"
              "  {\"change\": \"changed\", \"current\": {\"zip\": \"10001\", \"state\": \"NY\", \"city\": "
              "\"MANHATTAN, \\\"UPPER\\\"\", \"area_code\": \"212\"}, \"shipped\": {\"zip\": \"10001\", \"state\": "
              "\"NY\", \"city\": \"MANHATTAN\", \"area_code\": \"212\"}},\n"
              "  {\"change\": \"deleted\", \"current\": null, \"shipped\": {\"zip\": \"60601\", \"state\": \"IL\", "
              "\"city\": \"CHICAGO\", \"area_code\": \"312\"}},\n"
              "  {\"change\": \"added\", \"current\": {\"zip\": \"99999\", \"state\": \"ZZ\", \"city\": \"OUR OWN "
              "ROW\", \"area_code\": \"999\"}, \"shipped\": null}\n"
              "]\n");
}

TEST_F(Update, AWrongCommandLineTouchesNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--update", "--changes"}, "--update and --changes are two runs: give one"},
        {{"--format=json"}, "--format goes with --changes"},
        {{"--update", "--format=csv"}, "--format goes with --changes"},
        {{"--changes", "--format=xml"}, "unknown format 'xml' (csv or json)"},
    };
    Build(Shipped);
    Ship(NextShipped);
    const std::vector<std::string> before = Table();
    for (const Case& c : cases) {
        const testing::ProcessResult run = Run(c.args, "YES\n");
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_TRUE(run.err.starts_with("qrvngen: " + c.message + "\n")) << run.err;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_EQ(Table(), before) << c.message;
    }
}

TEST_F(Update, NoDatabaseIsNeitherUpdatedNorMade) {
    Ship(NextShipped);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--update"}, {"--changes"}}) {
        const testing::ProcessResult run = Run(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, "qrvngen: QRVN.DBZ: File not found\n") << args[0];
        EXPECT_FALSE(std::filesystem::exists(dir / DatabaseFileName)) << args[0];
    }
}

TEST_F(Update, NoChangesIsAHeaderOrAnEmptyArray) {
    Build(Shipped);
    EXPECT_EQ(Run({"--changes"}).out,
              "change,zip,state,city,area_code,shipped_zip,shipped_state,shipped_city,shipped_area_code\r\n");
    EXPECT_EQ(Run({"--changes", "--format=json"}).out, "[]\n");
}

// A database an earlier Quorvane built keeps no last import: the update adds the rows
// of zip codes the table lacks, changes nothing else, lists what differs and keeps the
// import as the last one from then on.
TEST_F(Update, WithNoLastImportAddsNewZipCodesOnlyAndListsWhatDiffers) {
    testing::MakeZipDatabase(dir / DatabaseFileName, {"10001|NY|NEW YORK|212", "49085|MI|SAINT JOSEPH CITY|269"});
    const testing::ProcessResult before = Run({"--changes"});
    EXPECT_EQ(before.exitCode, 1);
    EXPECT_EQ(before.err, "qrvngen: QRVN.DBZ: No last import is kept: qrvngen --update keeps one\n");
    Ship(NextShipped);
    const testing::ProcessResult run = Run({"--update"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "Not applied: rows of zip code 10001 (table 10001|NY|NEW YORK|212, shipped 10001|NY|NEW YORK|646): no "
              "last import tells a correction from older data\n"
              "Not applied: rows of zip code 49085 (table 49085|MI|SAINT JOSEPH CITY|269, shipped 49085|MI|ST "
              "JOSEPH|269): no last import tells a correction from older data\n"
              "Update: 1 added, 0 changed, 0 removed, 2 not applied\n");
    EXPECT_EQ(Table(), Sorted({"10001|NY|NEW YORK|212", "49085|MI|SAINT JOSEPH CITY|269", "73301|TX|AUSTIN|512"}));
    EXPECT_EQ(Run({"--changes"}).out,
              "change,zip,state,city,area_code,shipped_zip,shipped_state,shipped_city,shipped_area_code\r\n"
              "changed,10001,NY,NEW YORK,212,10001,NY,NEW YORK,646\r\n"
              "deleted,,,,,10001,NY,MANHATTAN,212\r\n"
              "changed,49085,MI,SAINT JOSEPH CITY,269,49085,MI,ST JOSEPH,269\r\n");
}

// Import files that cannot be read whole stop the update before it touches the table.
TEST_F(Update, ABadImportFileChangesNothing) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> files;
        std::string err;
    };
    const Case cases[] = {
        {"a missing file", {NextShipped, {}, {}, {}}, "qrvngen: QRVN5.DAT: File not found\n"},
        {"twenty fields", {NextShipped, {"1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20"}, {}, {}, {}},
         "qrvngen: QRVN2.DAT: Subscript out of range\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Shipped);
        const std::vector<std::string> before = Table();
        std::filesystem::remove(dir / "QRVN5.DAT");
        testing::WriteImportFiles(dir.Path(), c.files);
        const testing::ProcessResult run = Run({"--update"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Table(), before);
    }
}

// An editor's change committed before the update is kept and its conflict listed; one
// committed after the update stands over the shipped change (and --changes lists it).
TEST_F(Update, AnEditorsChangeBeforeOrAfterTheUpdateIsKept) {
    Build(Shipped);
    Edit("10001", "NEW YORK", "10001|NY|NEW YORK|917");
    Ship(NextShipped);
    const testing::ProcessResult run = Run({"--update"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Not applied: change of 10001|NY|NEW YORK|212 to 10001|NY|NEW YORK|646"), std::string::npos)
        << run.out;

    // An editor that read the row before the update and writes it after.
    Ship(Shipped);
    OpenTable((dir / DatabaseFileName).string(), ZipTableName, 1, ZipTableDescriptor());
    SetIndex(1, "ZIP");
    SeekGreaterOrEqual(1, {"49085"});
    std::string record(ZipRecordLength, ' ');
    ReadRecord(1, record);
    const testing::ProcessResult back = Run({"--update"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    UpdateRecord(1, testing::RecordOf("49085|MI|ST JOSEPH TOWN|269").Bytes());
    CloseAll();
    const std::vector<std::string> table = Table();
    EXPECT_NE(std::find(table.begin(), table.end(), testing::RecordOf("49085|MI|ST JOSEPH TOWN|269").Bytes()),
              table.end());
    EXPECT_NE(Run({"--changes"}).out.find("changed,49085,MI,ST JOSEPH TOWN,269,49085,MI,SAINT JOSEPH,269\r\n"),
              std::string::npos);
}

// Two updates at once: one after the other, the shipped changes applied once; also the
// first two updates of a database that keeps no last import yet (each would make the
// last import's index).
TEST_F(Update, TwoUpdatesAtOnceApplyTheShippedChangesOnce) {
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i) many.push_back(std::to_string(20000 + i) + "|MI|TOWN " + std::to_string(i) + "|269");
    std::vector<std::string> next(many.begin() + 1000, many.end());
    for (int i = 0; i < 1000; ++i) next.push_back(std::to_string(30000 + i) + "|OH|NEW TOWN " + std::to_string(i) + "|614");
    for (const bool lastImportKept : {true, false}) {
        SCOPED_TRACE(lastImportKept ? "last import kept" : "no last import");
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(dir / (std::string(DatabaseFileName) + suffix));
        }
        if (lastImportKept) {
            Build(many);
        } else {
            testing::MakeZipDatabase(dir / DatabaseFileName, many);
        }
        Ship(next);
        auto first = std::async(std::launch::async, [&] { return Run({"--update"}); });
        const testing::ProcessResult second = Run({"--update"});
        const testing::ProcessResult one = first.get();
        EXPECT_EQ(one.exitCode, 0) << one.err;
        EXPECT_EQ(second.exitCode, 0) << second.err;
        std::vector<std::string> summaries = {one.out, second.out};
        std::sort(summaries.begin(), summaries.end());
        // With no last import, the rows the new import dropped are kept (users' rows, as
        // far as anyone can tell).
        const std::string applied = lastImportKept ? "Update: 1000 added, 0 changed, 1000 removed, 0 not applied\n"
                                                   : "Update: 1000 added, 0 changed, 0 removed, 0 not applied\n";
        EXPECT_EQ(summaries,
                  (std::vector<std::string>{"Update: 0 added, 0 changed, 0 removed, 0 not applied\n", applied}));
        std::vector<std::string> expected = next;
        if (!lastImportKept) expected.insert(expected.end(), many.begin(), many.begin() + 1000);
        EXPECT_EQ(Table(), Sorted(expected));
    }
}

}  // namespace
}  // namespace qrvn
