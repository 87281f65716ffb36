// Seek+read and next+read through the store, each beside the same work done by plain
// SQLite queries on the same file (the peer), on the real zip code table (about 41k
// rows) and on a synthetic table of a million rows. After the runs the ratios
// store/peer are printed.
//
// Usage: store_bench [benchmark options]

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/src/order_key.h"
#include "store/src/sqlite_order_key.h"
#include "store/zip_table.h"

namespace {

namespace fs = std::filesystem;
using qrvn::ZipCodeRecord;
using qrvn::ZipField;

// The one handle on which every store benchmark opens the table; each releases it with CloseAll
// before returning.
constexpr qrvn::TableHandle kHandle = 1;

// A built database file and the zip codes of its rows. The zip codes are shuffled once, so seeks
// jump around the table instead of walking it in order.
struct Table {
    fs::path file;
    std::vector<std::string> zips;  // to seek, in a shuffled order
};

// Splits a row at '|' into zip code, state, city and area code, in that order: "49085|MI|SAINT
// JOSEPH|616" sets all four. When the bars run out the loop stops, and the later fields stay as a
// fresh record has them.
ZipCodeRecord RecordOfRow(const std::string& row) {
    ZipCodeRecord record;
    const ZipField fields[] = {ZipField::ZipCode, ZipField::State, ZipField::City, ZipField::AreaCode};
    std::size_t start = 0;
    for (const ZipField field : fields) {
        const std::size_t bar = row.find('|', start);
        record.Set(field, row.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return record;
}

// Loads the rows through the store in bulk mode, then builds the generator's indexes.
Table Build(const std::string& name, const std::vector<std::string>& rows) {
    Table table;
    // The file name carries the process id and the table name, the same form main rebuilds to
    // delete it. Removing the file first keeps a leftover file of that name from being opened
    // instead of a new one.
    table.file = fs::temp_directory_path() / ("qrvn-store-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove(table.file);
    qrvn::OpenTable(table.file.string(), qrvn::ZipTableName, kHandle, qrvn::ZipTableDescriptor());
    qrvn::BeginBulkInsert(kHandle);
    for (const std::string& row : rows) {
        const ZipCodeRecord record = RecordOfRow(row);
        qrvn::InsertRecord(kHandle, record.Bytes());
        // Zip codes are taken back from the record as the store holds them, so every seek key
        // names a row that exists and a seek never runs off the end.
        table.zips.push_back(record.Get(ZipField::ZipCode));
    }
    // The table is closed and opened again before the indexes are built, so each index is made
    // over every inserted row.
    qrvn::CloseAll();
    qrvn::OpenTable(table.file.string(), qrvn::ZipTableName, kHandle, qrvn::ZipTableDescriptor());
    for (const qrvn::IndexDefinition& index : qrvn::GeneratorIndexes()) {
        qrvn::CreateIndex(kHandle, index.name, false, index.columns);
    }
    qrvn::CloseAll();
    // A fixed seed gives the same seek order on every run.
    std::shuffle(table.zips.begin(), table.zips.end(), std::mt19937(42));
    return table;
}

// The real rows in a scrambled order, as the generator's import files hold them.
std::vector<std::string> RealRows() {
    // QRVN_ZIP_SOURCE comes from the build. Carriage returns are stripped and blank lines are
    // skipped, so every row kept has content.
    std::ifstream in(QRVN_ZIP_SOURCE, std::ios::binary);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) rows.push_back(line);
    }
    // Seed 1 scrambles the rows the same way on every run, so the order in which rows are inserted
    // is not zip code order.
    std::shuffle(rows.begin(), rows.end(), std::mt19937(1));
    return rows;
}

// Each row comes from one random number n: zip 1000000 + n % 9000000 (seven digits), state n % 8
// of the list, city "CITY " + n % 50000 and area code 200 + n % 800. For n = 12345678 that gives
// "4345678|OH|CITY 45678|278". Zip codes can repeat, and seed 7 makes the rows the same on every
// run.
std::vector<std::string> SyntheticRows(int count) {
    static const char* const states[] = {"AL", "CA", "MI", "NY", "TX", "WA", "OH", "FL"};
    std::mt19937 random(7);
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<unsigned>(random());
        rows.push_back(std::to_string(1000000 + n % 9000000) + "|" + states[n % 8] + "|CITY " +
                       std::to_string(n % 50000) + "|" + std::to_string(200 + n % 800));
    }
    return rows;
}

// Built on first use and kept for the whole process, so a table is made once, only if a benchmark
// asks for it, and before that benchmark's timed loop starts.
const Table& RealTable() {
    static const Table table = Build("real", RealRows());
    return table;
}

const Table& MillionTable() {
    static const Table table = Build("million", SyntheticRows(1000000));
    return table;
}

// Argument 0 picks the real table and 1 the million rows.
const Table& TableFor(const benchmark::State& state) { return state.range(0) == 0 ? RealTable() : MillionTable(); }

// Seeks the shuffled zip codes in turn, wrapping with the modulo, and reads the record each seek
// lands on. The read is not guarded by AtEnd because every key comes from the table.
void StoreSeekRead(benchmark::State& state) {
    const Table& table = TableFor(state);
    qrvn::OpenTable(table.file.string(), qrvn::ZipTableName, kHandle, qrvn::ZipTableDescriptor());
    qrvn::SetIndex(kHandle, "ZIP");
    std::string record(qrvn::ZipRecordLength, ' ');
    std::size_t next = 0;
    for (auto _ : state) {
        qrvn::SeekGreaterOrEqual(kHandle, {table.zips[next++ % table.zips.size()]});
        qrvn::ReadRecord(kHandle, record);
        benchmark::DoNotOptimize(record.data());
    }
    qrvn::CloseAll();
}

// Steps along the ZIP index one record per iteration and goes back to the first record when
// MoveNext passes the last, so any iteration count stays on the table.
void StoreNextRead(benchmark::State& state) {
    const Table& table = TableFor(state);
    qrvn::OpenTable(table.file.string(), qrvn::ZipTableName, kHandle, qrvn::ZipTableDescriptor());
    qrvn::SetIndex(kHandle, "ZIP");
    std::string record(qrvn::ZipRecordLength, ' ');
    for (auto _ : state) {
        qrvn::MoveNext(kHandle);
        if (qrvn::AtEnd(kHandle)) qrvn::MoveFirst(kHandle);
        qrvn::ReadRecord(kHandle, record);
        benchmark::DoNotOptimize(record.data());
    }
    qrvn::CloseAll();
}

// The peer: its own connection, one prepared query per operation on the file's indexes
// (on the order key expression, which the peer registers as the store does), reset after
// each so that no lock outlives it.
class Peer {
public:
    // Opens read-write with NOMUTEX, since each connection is used by one thread only. The order
    // key function has to be registered before any query names qrvn_order_key.
    explicit Peer(const fs::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        qrvn::sqlite::RegisterOrderKey(db_);
    }
    // Statements are finalized before the close, since SQLite does not close a connection that
    // still has unfinalized statements.
    ~Peer() {
        for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    // The peer keeps ownership of the statement and finalizes it on destruction;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times.
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        statements_.push_back(statement);
        return statement;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// The 40-character record from columns first.. of the row statement stands on.
void ReadRow(sqlite3_stmt* statement, int first, std::string& record) {
    // Columns are copied in the field widths 10, 2, 25 and 3 and padded with blanks: a
    // 12-character city fills offsets 12 to 23, and offsets 24 to 36 are blanks. Each column must
    // be no longer than its width, and record must already be 40 characters long.
    std::size_t offset = 0;
    for (const std::size_t width : {10, 2, 25, 3}) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, first));
        const std::size_t length = static_cast<std::size_t>(sqlite3_column_bytes(statement, first++));
        record.replace(offset, length, text, length);
        record.replace(offset + length, width - length, width - length, ' ');
        offset += width;
    }
}

// Finds the first row whose zip order key is at or after the sought one, with rowid breaking ties.
// The key is made with OrderKey inside the timed loop, so that conversion is part of each timed
// operation.
void PeerSeekRead(benchmark::State& state) {
    const Table& table = TableFor(state);
    Peer peer(table.file);
    sqlite3_stmt* seek = peer.Prepare(
        "SELECT ZipCode, State, City, AreaCode FROM QorvInfo WHERE qrvn_order_key(\"ZipCode\") >= ?1 "
        "ORDER BY qrvn_order_key(\"ZipCode\"), rowid LIMIT 1");
    std::string record(qrvn::ZipRecordLength, ' ');
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string zip = qrvn::OrderKey(table.zips[next++ % table.zips.size()]);
        // SQLITE_STATIC leaves zip uncopied, so zip must stay alive and unchanged until the reset
        // below. It is declared in this iteration, which ends after the reset.
        sqlite3_bind_text(seek, 1, zip.data(), static_cast<int>(zip.size()), SQLITE_STATIC);
        if (sqlite3_step(seek) == SQLITE_ROW) ReadRow(seek, 0, record);
        sqlite3_reset(seek);
        benchmark::DoNotOptimize(record.data());
    }
}

// Imitates MoveNext with separate queries: it remembers the order key and rowid of the last row
// read and fetches the first row after that pair. For example, after a row with key K and rowid
// 17, the next query asks for (key, rowid) > (K, 17). When no row follows, positioned turns false
// and the next iteration starts again from the first row, much as the store version wraps.
void PeerNextRead(benchmark::State& state) {
    const Table& table = TableFor(state);
    Peer peer(table.file);
    sqlite3_stmt* first = peer.Prepare(
        "SELECT rowid, ZipCode, State, City, AreaCode FROM QorvInfo ORDER BY qrvn_order_key(\"ZipCode\"), rowid "
        "LIMIT 1");
    // The row-value test gives the position after the last row; the added key >= ?1 states the
    // same lower bound on the key alone.
    sqlite3_stmt* after = peer.Prepare(
        "SELECT rowid, ZipCode, State, City, AreaCode FROM QorvInfo WHERE qrvn_order_key(\"ZipCode\") >= ?1 AND "
        "(qrvn_order_key(\"ZipCode\"), rowid) > (?1, ?2) ORDER BY qrvn_order_key(\"ZipCode\"), rowid LIMIT 1");
    std::string record(qrvn::ZipRecordLength, ' ');
    std::string zip;
    sqlite3_int64 rowid = 0;
    bool positioned = false;
    for (auto _ : state) {
        sqlite3_stmt* move = positioned ? after : first;
        if (positioned) {
            sqlite3_bind_text(after, 1, zip.data(), static_cast<int>(zip.size()), SQLITE_STATIC);
            sqlite3_bind_int64(after, 2, rowid);
        }
        positioned = sqlite3_step(move) == SQLITE_ROW;
        if (positioned) {
            // Column 0 is the rowid, so the fields start at column 1 for ReadRow. The key is
            // rebuilt from the stored ZipCode text with OrderKey, the same function that makes the
            // seek keys.
            rowid = sqlite3_column_int64(move, 0);
            zip = qrvn::OrderKey({reinterpret_cast<const char*>(sqlite3_column_text(move, 1)),
                                  static_cast<std::size_t>(sqlite3_column_bytes(move, 1))});
            ReadRow(move, 1, record);
        }
        sqlite3_reset(move);
        benchmark::DoNotOptimize(record.data());
    }
}

// For reference only: one query stepped row by row, holding its read snapshot from
// the first row to the last (which the store must not do).
void PeerSteppedRead(benchmark::State& state) {
    const Table& table = TableFor(state);
    Peer peer(table.file);
    sqlite3_stmt* all =
        peer.Prepare("SELECT ZipCode, State, City, AreaCode FROM QorvInfo ORDER BY qrvn_order_key(\"ZipCode\"), rowid");
    std::string record(qrvn::ZipRecordLength, ' ');
    for (auto _ : state) {
        // When the query runs out it is reset and stepped again, so the iterations wrap to the
        // first row; the reset after the loop ends the query.
        if (sqlite3_step(all) != SQLITE_ROW) {
            sqlite3_reset(all);
            sqlite3_step(all);
        }
        ReadRow(all, 0, record);
        benchmark::DoNotOptimize(record.data());
    }
    sqlite3_reset(all);
}

// What the quick-search command does with the store: open the table, seek a state and
// city on the STATE index, read that record and the 20 after it, close.
void StoreQuickSearch(benchmark::State& state) {
    // Each iteration opens and closes the table, so that cost is in the time. The loop reads at
    // most 21 records, for i from 0 to 20: the MoveNext in the increment moves on after each read,
    // and AtEnd stops the loop early.
    const Table& table = TableFor(state);
    std::string record(qrvn::ZipRecordLength, ' ');
    for (auto _ : state) {
        qrvn::OpenTable(table.file.string(), "Qorvinfo", kHandle, qrvn::ZipTableDescriptor());
        qrvn::SetIndex(kHandle, "State");
        qrvn::SeekGreaterOrEqual(kHandle, {"MI", "SAINT JOSEPH"});
        for (int i = 0; i <= 20 && !qrvn::AtEnd(kHandle); ++i, qrvn::MoveNext(kHandle)) {
            qrvn::ReadRecord(kHandle, record);
        }
        qrvn::CloseAll();
        benchmark::DoNotOptimize(record.data());
    }
}

// Opens a new connection and prepares the query on each iteration to match the store's open and
// close; the peer is destroyed at the end of the iteration, which finalizes the statement. The
// bound is 'MI', a zero character and then 'SAINT JOSEPH', compared against the order key of
// state, city and zip. LIMIT 21 matches the store's 21 reads.
void PeerQuickSearch(benchmark::State& state) {
    const Table& table = TableFor(state);
    std::string record(qrvn::ZipRecordLength, ' ');
    for (auto _ : state) {
        Peer peer(table.file);
        sqlite3_stmt* seek = peer.Prepare(
            "SELECT ZipCode, State, City, AreaCode FROM QorvInfo WHERE qrvn_order_key(\"State\", \"City\", "
            "\"ZipCode\") >= 'MI' || char(0) || 'SAINT JOSEPH' ORDER BY qrvn_order_key(\"State\", \"City\", "
            "\"ZipCode\"), rowid LIMIT 21");
        while (sqlite3_step(seek) == SQLITE_ROW) ReadRow(seek, 0, record);
        sqlite3_reset(seek);
        benchmark::DoNotOptimize(record.data());
    }
}

// Every benchmark runs on both tables. ArgName labels the runs, for example
// StoreSeekRead/million:1, and RatioReporter pairs store and peer runs by those names.
void Tables(benchmark::internal::Benchmark* benchmark) { benchmark->ArgName("million")->Arg(0)->Arg(1); }

BENCHMARK(StoreSeekRead)->Apply(Tables);
BENCHMARK(PeerSeekRead)->Apply(Tables);
BENCHMARK(StoreNextRead)->Apply(Tables);
BENCHMARK(PeerNextRead)->Apply(Tables);
BENCHMARK(PeerSteppedRead)->Apply(Tables);
BENCHMARK(StoreQuickSearch)->Apply(Tables);
BENCHMARK(PeerQuickSearch)->Apply(Tables);

// Keeps each run's time per iteration, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the adjusted real time of iteration runs only, so aggregates from repetitions do not
    // replace it, and then prints as the console reporter does.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // For each name that starts with Store, swaps the five-letter prefix for Peer to find its
    // partner: StoreNextRead/million:0 is divided by PeerNextRead/million:0. PeerSteppedRead has
    // no Store partner and gets no ratio, and the map prints the pairs in name order.
    void PrintRatios() const {
        std::printf("\nstore / peer (time per operation):\n");
        for (const auto& [name, time] : nanoseconds_) {
            if (name.rfind("Store", 0) != 0) continue;
            const auto peer = nanoseconds_.find("Peer" + name.substr(5));
            if (peer != nanoseconds_.end()) std::printf("  %-28s %.2f\n", name.c_str(), time / peer->second);
        }
    }

private:
    std::map<std::string, double> nanoseconds_;
};

}  // namespace

// Initialize consumes the benchmark options from argv. After the runs, the table files are deleted
// under the names Build gave them. A table no benchmark asked for was never made, and removing a
// missing file just returns false.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    for (const char* name : {"real", "million"}) {
        fs::remove(fs::temp_directory_path() / ("qrvn-store-bench-" + std::to_string(::getpid()) + "-" + name));
    }
    benchmark::Shutdown();
    return 0;
}
