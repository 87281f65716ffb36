// QRVNGEN on the server: a rebuild keeps the table the administrator set up (its owner,
// the grants to its users, an index of its own) and leaves it as it was when the build
// fails; an update keeps the users' corrections; a server that goes away during an
// update leaves nothing of it half applied.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/faults/table_check.h"
#include "tests/qrvngen/gen_files.h"
#include "tests/server/server_test.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::vector<std::string> OldRows = {"10001|NY|NEW YORK|212", "49085|MI|SAINT JOSEPH|269"};

std::vector<std::string> SortedRecords(const std::vector<std::string>& rows) {
    std::vector<std::string> records;
    for (const std::string& row : rows) records.push_back(Record(row));
    std::sort(records.begin(), records.end());
    return records;
}

class ServerGenerator : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        CopyProgram("QRVNGEN", dir.Path());
    }
    ProcessResult Run(const std::vector<std::string>& args, const std::string& input = "") {
        return RunProcess(dir / "QRVNGEN", args, dir.Path(), input, 120s);
    }
    void Ship(const std::vector<std::string>& rows) { WriteImportFiles(dir.Path(), {rows, {}, {}, {}, {}}); }
    // The table's records as the store reads them, sorted.
    std::vector<std::string> Table() {
        const TableContents contents = ReadTable(dir / DatabaseFileName);
        EXPECT_EQ(contents.failure, "");
        EXPECT_EQ(contents.indexProblem, "");
        return Sorted(contents.records);
    }

    ScratchDir dir;
};

TEST_F(ServerGenerator, ARebuildKeepsTheTablesOwnerGrantsAndExtraIndexAndAFailedOneChangesNothing) {
    MakeTable(OldRows);
    const std::string owner = MakeRole("owner", "GRANT USAGE, CREATE ON SCHEMA {s} TO {r}; ALTER TABLE {t} OWNER TO {r}");
    const std::string reader = MakeRole("reader", "GRANT USAGE ON SCHEMA {s} TO {r}; GRANT SELECT ON {t} TO {r}");
    Admin("CREATE INDEX office_city ON {t} (\"City\")");
    const std::string ownerBefore = Admin("SELECT tableowner FROM pg_tables WHERE schemaname = '{s}' AND tablename = 'QorvInfo'");
    UseRole(owner);

    // Failed builds: the table as it was, nothing left beside it.
    struct Failure {
        const char* name;
        std::string appended;  // bytes appended to QRVN1.DAT, or nothing
        std::string err;
    };
    const Failure failures[] = {
        {"a missing file", "", "qrvngen: QRVN3.DAT: File not found\n"},
        {"a damaged byte", "\xB1\x35|\xCD\xC9\r\n", "qrvngen: QRVN1.DAT: Illegal function call\n"},
        {"a control character", "\xB2|\xCD\xC9|\x9B|\xB2\r\n",
         "qrvngen: QRVN1.DAT: Control character (code 27) in a field of line 51\n"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        Ship(NumberedRows(0, 50));
        if (failure.appended.empty()) {
            fs::remove(dir / "QRVN3.DAT");
        } else {
            std::ofstream(dir / "QRVN1.DAT", std::ios::binary | std::ios::app) << failure.appended;
        }
        const ProcessResult failed = Run({}, "YES\n");
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.err, failure.err);
        EXPECT_EQ(Table(), SortedRecords(OldRows));
        EXPECT_EQ(Admin("SELECT count(*) FROM pg_tables WHERE schemaname = '{s}' AND tablename LIKE '%.build'"), "0");
    }

    Ship(NumberedRows(0, 50));
    const ProcessResult built = Run({}, "YES\n");
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(Admin("SELECT tableowner FROM pg_tables WHERE schemaname = '{s}' AND tablename = 'QorvInfo'"), ownerBefore);
    EXPECT_EQ(Admin("SELECT count(*) FROM pg_indexes WHERE schemaname = '{s}' AND indexname = 'office_city'"), "1");
    EXPECT_EQ(Admin("SELECT count(*) FROM pg_tables WHERE schemaname = '{s}' AND tablename LIKE '%.build'"), "0");
    UseRole(reader);
    EXPECT_EQ(Table(), SortedRecords(NumberedRows(0, 50)));
    CopyProgram("QRVS", dir.Path());
    const ProcessResult search = RunProcess(dir / "QRVS", {"City 1,", "MI"}, dir.Path(), std::string(100, '\n'));
    EXPECT_EQ(search.exitCode, 0) << search.err;
    EXPECT_NE(search.out.find("CITY 1 "), std::string::npos) << search.out;
}

// What a database administrator gave the table, added step by step: each rebuild leaves
// all of it as it was, exactly (the built table takes the old one's place with what it
// carries, or, once the table carries what cannot be carried, gets the rows), and the
// table holds the new rows.
TEST_F(ServerGenerator, ARebuildKeepsEveryGrantCommentIndexAndViewOfTheAdministrator) {
    MakeTable(OldRows);
    const std::string owner = MakeRole("owner", "GRANT USAGE, CREATE ON SCHEMA {s} TO {r}; ALTER TABLE {t} OWNER TO {r}");
    const std::string clerk = MakeRole("clerk", "GRANT USAGE ON SCHEMA {s} TO {r}");
    struct Step {
        const char* name;
        std::string sql;  // as the superuser
    };
    const Step steps[] = {
        {"grants of the table, a column and the sequence, with a grant option; a comment",
         "GRANT SELECT, INSERT ON {t} TO " + clerk + " WITH GRANT OPTION; GRANT UPDATE (\"City\") ON {t} TO " + clerk +
             "; GRANT USAGE ON ALL SEQUENCES IN SCHEMA {s} TO " + clerk + "; REVOKE TRUNCATE ON {t} FROM " + owner +
             "; COMMENT ON TABLE {t} IS 'zip codes'"},
        {"an index of its own, with a comment",
         "CREATE INDEX office_city ON {t} (\"City\", \"State\"); COMMENT ON INDEX {s}.office_city IS 'by city'"},
        {"a grant by another grantor", "SET ROLE " + clerk + "; GRANT SELECT ON {t} TO PUBLIC; RESET ROLE"},
        {"a view", "CREATE VIEW {s}.cities AS SELECT \"City\" FROM {t}; GRANT SELECT ON {s}.cities TO " + clerk},
    };
    // The table's owner, grants (in any order), comments, indexes, and the schema's views.
    const auto settings = [this] {
        const std::string acl = "(SELECT array_agg(e::text ORDER BY e::text) FROM unnest(%) e)";
        const auto sorted = [&](const std::string& column) {
            std::string text = acl;
            return text.replace(text.find('%'), 1, column);
        };
        return Admin("SELECT concat_ws(' | ', c.relowner::regrole, " + sorted("c.relacl") +
                     ", obj_description(c.oid, 'pg_class'), (SELECT string_agg(a.attname || ' ' || coalesce(" +
                     sorted("a.attacl") + "::text, '-') || ' ' || coalesce(col_description(c.oid, a.attnum), '-'), ', ' "
                     "ORDER BY a.attnum) FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT "
                     "a.attisdropped), (SELECT " + sorted("s.relacl") + "::text || s.relowner::regrole::text FROM "
                     "pg_class s WHERE s.oid = pg_get_serial_sequence('{t}', 'row:id')::regclass), (SELECT "
                     "string_agg(pg_get_indexdef(x.indexrelid) || ' ' || coalesce(obj_description(x.indexrelid, "
                     "'pg_class'), '-'), ', ' ORDER BY x.indexrelid::regclass::text) FROM pg_index x WHERE x.indrelid = c.oid), "
                     "(SELECT "
                     "string_agg(v.relname || ' ' || v.relacl::text, ', ') FROM pg_class v WHERE v.relnamespace = "
                     "c.relnamespace AND v.relkind = 'v')) FROM pg_class c WHERE c.oid = '{t}'::regclass");
    };
    UseRole(owner);
    int rows = 50;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Admin(step.sql);
        const std::string before = settings();
        Ship(NumberedRows(0, ++rows));
        const ProcessResult built = Run({}, "YES\n");
        ASSERT_EQ(built.exitCode, 0) << built.err;
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(Table(), SortedRecords(NumberedRows(0, rows)));
    }
    EXPECT_EQ(Admin("SELECT count(*) FROM {s}.cities"), std::to_string(rows));
}

TEST_F(ServerGenerator, AnUpdateKeepsTheUsersCorrectionsAndListsTheirChanges) {
    Ship({"10001|NY|NEW YORK|212", "49085|MI|SAINT JOSEPH|269", "60601|IL|CHICAGO|312"});
    ASSERT_EQ(Run({}, "YES\n").exitCode, 0);
    Open();
    SetIndex(kHandle, "ZIP");
    SeekGreaterOrEqual(kHandle, {"49085"});
    UpdateRecord(kHandle, Record("49085|MI|SAINT JOSEPH CITY|269"));
    CloseAll();
    Ship({"10001|NY|NEW YORK|646", "49085|MI|ST JOSEPH|269", "73301|TX|AUSTIN|512"});
    const ProcessResult update = Run({"--update"});
    EXPECT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(update.out,
              "Not applied: change of 49085|MI|SAINT JOSEPH|269 to 49085|MI|ST JOSEPH|269: the row was changed or "
              "deleted by users since the last import\n"
              "Update: 1 added, 1 changed, 1 removed, 1 not applied\n");
    EXPECT_EQ(Table(), SortedRecords({"10001|NY|NEW YORK|646", "49085|MI|SAINT JOSEPH CITY|269", "73301|TX|AUSTIN|512"}));
    EXPECT_EQ(Run({"--changes"}).out,
              "change,zip,state,city,area_code,shipped_zip,shipped_state,shipped_city,shipped_area_code\r\n"
              "changed,49085,MI,SAINT JOSEPH CITY,269,49085,MI,ST JOSEPH,269\r\n");
}

// A role granted nothing may take any advisory lock key: those a program takes for a
// build and for an update hold neither up.
TEST_F(ServerGenerator, AdvisoryLocksOfARoleGrantedNothingHoldUpNoBuildAndNoUpdate) {
    MakeTable(OldRows);
    Ship(OldRows);
    ASSERT_EQ(Run({}, "YES\n").exitCode, 0);
    const std::string schemaOid = Admin("SELECT oid FROM pg_namespace WHERE nspname = '{s}'");
    HeldSession outsider(Cluster().Setting(MakeRole("outsider")));
    // Every key of the schema whose high half begins as the store's keys do ("QRV").
    outsider.Run("SELECT count(pg_advisory_lock(((x'51525600'::bigint + k) << 32) | " + schemaOid +
                 ")) FROM generate_series(0, 255) k");
    Ship(NumberedRows(0, 100));
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult built = Run({}, "YES\n");
    EXPECT_EQ(built.exitCode, 0) << built.err;
    Ship(NumberedRows(0, 120));
    const ProcessResult updated = Run({"--update"});
    EXPECT_EQ(updated.exitCode, 0) << updated.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_EQ(Table(), SortedRecords(NumberedRows(0, 120)));
}

// Builds killed at random moments, each over the old table: the table is the old one
// or the new one, whole, with its grants, after every kill.
TEST_F(ServerGenerator, EveryKillOfABuildLeavesTheOldTableOrTheNewOne) {
    MakeTable(OldRows);
    const std::string reader = MakeRole("reader", "GRANT USAGE ON SCHEMA {s} TO {r}; GRANT SELECT ON {t} TO {r}");
    const std::string superuser = std::getenv("QRVN_DATABASE");
    Ship(NumberedRows(0, 20000));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Run({}, "YES\n").exitCode, 0);
    const int buildMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    const std::vector<std::string> built = SortedRecords(NumberedRows(0, 20000));
    int oldLeft = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        ::setenv("QRVN_DATABASE", superuser.c_str(), 1);
        Ship(OldRows);  // the old rows again, in the same table with its grants
        const ProcessResult again = Run({}, "YES\n");
        ASSERT_EQ(again.exitCode, 0) << again.err;
        Ship(NumberedRows(0, 20000));
        RunProcess(dir / "QRVNGEN", {}, dir.Path(), "YES\n", std::chrono::milliseconds(buildMs * attempt / 5));
        UseRole(reader);
        const std::vector<std::string> records = Table();
        const bool old = records == SortedRecords(OldRows);
        EXPECT_TRUE(old || records == built) << "neither the old table nor the new one";
        if (old) ++oldLeft;
    }
    std::cout << "old table left by " << oldLeft << " of 8 runs" << std::endl;
}

// Two updates at once on the server: one after the other, applied once.
TEST_F(ServerGenerator, TwoUpdatesAtOnceApplyTheShippedChangesOnce) {
    // Small enough that the one waits for the other well within its wait on a busy machine.
    const std::vector<std::string> first = NumberedRows(0, 600);
    std::vector<std::string> next(first.begin() + 200, first.end());
    for (const std::string& row : NumberedRows(50000, 200)) next.push_back(row);
    Ship(first);
    ASSERT_EQ(Run({}, "YES\n").exitCode, 0);
    Ship(next);
    auto one = std::async(std::launch::async, [&] { return Run({"--update"}); });
    const ProcessResult two = Run({"--update"});
    const ProcessResult other = one.get();
    EXPECT_EQ(other.exitCode, 0) << other.err;
    EXPECT_EQ(two.exitCode, 0) << two.err;
    std::vector<std::string> summaries = {other.out, two.out};
    std::sort(summaries.begin(), summaries.end());
    EXPECT_EQ(summaries, (std::vector<std::string>{"Update: 0 added, 0 changed, 0 removed, 0 not applied\n",
                                                   "Update: 200 added, 0 changed, 200 removed, 0 not applied\n"}));
    EXPECT_EQ(Table(), SortedRecords(next));
}

// A cluster of the test's own, stopped at random moments of updates that go back and
// forth between two sets of rows: after each, the table holds one set whole.
TEST_F(ServerGenerator, AServerThatGoesAwayDuringAnUpdateLeavesNothingHalfApplied) {
    TestCluster own;
    ::setenv("QRVN_DATABASE", own.Address().Setting().c_str(), 1);
    const std::vector<std::string> first = NumberedRows(0, 6000);
    std::vector<std::string> second(first.begin() + 2000, first.end());
    for (const std::string& row : NumberedRows(50000, 2000)) second.push_back(row);
    Ship(first);
    ASSERT_EQ(Run({}, "YES\n").exitCode, 0);
    Ship(second);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Run({"--update"}).exitCode, 0);
    const int updateMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    bool onSecond = true;
    int stoppedDuring = 0;
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Ship(onSecond ? first : second);
        auto update = std::async(std::launch::async, [&] { return Run({"--update"}); });
        std::this_thread::sleep_for(std::chrono::milliseconds(updateMs * (attempt + 1) / 8));
        own.Stop();
        const ProcessResult run = update.get();
        own.Start();
        if (run.exitCode != 0) {
            ++stoppedDuring;
            EXPECT_EQ(run.exitCode, 1);
        }
        const std::vector<std::string> records = Table();
        const bool moved = records == SortedRecords(onSecond ? first : second);
        EXPECT_TRUE(moved || records == SortedRecords(onSecond ? second : first)) << "half an update";
        if (run.exitCode == 0) {
            EXPECT_TRUE(moved);
        }
        if (moved) onSecond = !onSecond;
    }
    std::cout << "server stopped during " << stoppedDuring << " of 6 updates" << std::endl;
}

}  // namespace
}  // namespace qrvn::testing
