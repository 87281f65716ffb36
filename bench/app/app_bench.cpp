// The main program's reindex and searches on the full zip code table, measured through
// the window's commands (form model, scripted dialogs: the time after the input box
// closes), side by side with plain SQLite doing the same index rebuild and the same
// lookups on the same rows. Rounds alternate the two; medians and ratios are printed
// (below 1.0 means QRVN is faster), for wall-clock time and for the CPU time of this
// process (user and system), which a busy machine disturbs less.
//
// Usage: qrvn_app_bench [ROUNDS] [SEARCHES_PER_ROUND]

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/bindings.h"
#include "app/program_state.h"
#include "window/frm_main.h"
#include "store/store.h"
#include "store/zip_table.h"
#include "tests/support/scripted_dialogs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One line of the zip code text split into its four fields and kept as text. The store and the
// SQLite peer are both loaded from the same vector of these, so they hold the same rows in the
// same order.
struct Row {
    std::string zip, state, city, areaCode;
};

// Splits each line at '|' and fills the fields in order: "49085|MI|SAINT JOSEPH|616" gives zip
// 49085, state MI, city SAINT JOSEPH and area code 616. A line with fewer bars leaves the later
// fields empty, and text after a fourth bar is dropped. A blank line still yields a row of four
// empty fields, and a file that cannot be opened gives no rows.
std::vector<Row> ReadRows(const fs::path& text) {
    std::ifstream in(text);
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        // Drops a carriage return so that text with CRLF line ends does not leave it at the end of
        // the area code.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Row row;
        std::string* fields[] = {&row.zip, &row.state, &row.city, &row.areaCode};
        std::size_t start = 0;
        for (std::string* field : fields) {
            const std::size_t bar = line.find('|', start);
            *field = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            // With no bar left, start jumps to the end of the line so the later fields come out
            // empty; npos + 1 would wrap to 0 and read the line again from its start.
            start = bar == std::string::npos ? line.size() : bar + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

// QRVN.DBZ as the generator leaves it: every row, then the three indexes.
void MakeStoreDatabase(const std::vector<Row>& rows) {
    // One handle names the table for both opens; the CloseAll between them lets the second
    // OpenTable use it again.
    constexpr qrvn::TableHandle handle = 2;
    qrvn::OpenTable(qrvn::DatabaseFileName, qrvn::ZipTableName, handle, qrvn::ZipTableDescriptor());
    // Rows go in under bulk insert while no index exists yet; the close and reopen separate that
    // load from the index builds that follow.
    qrvn::BeginBulkInsert(handle);
    for (const Row& row : rows) {
        qrvn::ZipCodeRecord record;
        record.Set(qrvn::ZipField::ZipCode, row.zip);
        record.Set(qrvn::ZipField::State, row.state);
        record.Set(qrvn::ZipField::City, row.city);
        record.Set(qrvn::ZipField::AreaCode, row.areaCode);
        qrvn::InsertRecord(handle, record.Bytes());
    }
    qrvn::CloseAll();
    qrvn::OpenTable(qrvn::DatabaseFileName, qrvn::ZipTableName, handle, qrvn::ZipTableDescriptor());
    for (const qrvn::IndexDefinition& index : qrvn::GeneratorIndexes()) {
        qrvn::CreateIndex(handle, index.name, false, index.columns);
    }
    qrvn::CloseAll();
}

// The SQLite side of the comparison: a file of its own with the same rows and three indexes over
// the store's key columns, so that reindex and lookups can be timed on both. path_ is kept so that
// Reindex can open the file again.
class Peer {
public:
    explicit Peer(const std::string& path) : path_(path) { Open(); }
    ~Peer() { sqlite3_close(db_); }

    // Runs one or more statements and turns any failure into a runtime_error that carries SQLite's
    // message, after freeing that message. main does not catch it, so a failure ends the run.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "sqlite error";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

    void Load(const std::vector<Row>& rows) {
        // NOCASE makes comparisons, ordering and the indexes ignore ASCII letter case.
        Exec("CREATE TABLE zips(zip TEXT COLLATE NOCASE, state TEXT COLLATE NOCASE, city TEXT COLLATE NOCASE,"
             " ac TEXT COLLATE NOCASE)");
        // All inserts go into one transaction, so the load pays for a single commit rather than
        // one per row.
        Exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO zips VALUES(?,?,?,?)", -1, &insert, nullptr);
        for (const Row& row : rows) {
            const std::string* fields[] = {&row.zip, &row.state, &row.city, &row.areaCode};
            for (int i = 0; i < 4; ++i) sqlite3_bind_text(insert, i + 1, fields[i]->c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Exec("COMMIT");
        // The indexes are created after the rows, as the store's are.
        for (const char* index : IndexDefinitions) Exec(std::string("CREATE INDEX ") + index);
    }

    // The same rebuild as the reindex: each index dropped and created again, then the
    // file closed and opened again.
    void Reindex() {
        // These names are the first words of IndexDefinitions, in the same order, so step i drops
        // the index that IndexDefinitions[i] then creates again.
        const char* names[] = {"zip", "state", "areacode"};
        for (int i = 0; i < 3; ++i) {
            Exec(std::string("DROP INDEX ") + names[i]);
            Exec(std::string("CREATE INDEX ") + IndexDefinitions[i]);
        }
        sqlite3_close(db_);
        Open();
    }

    // The first row at or after keys in the order of columns.
    std::string Seek(const std::string& columns, const std::vector<std::string>& keys) {
        // Builds a row-value query from the column list. Columns "state, city" with keys {"MI",
        // "SAINT JOSEPH"} give WHERE (state, city) >= (?,?) ORDER BY state, city, rowid LIMIT 1,
        // where rowid breaks ties between equal keys. The key count must match the column count.
        // The statement is prepared and finalized on every call, so that cost is part of each
        // timed search. The result is the city of the row found, or an empty string when no row is
        // at or after the keys.
        std::string placeholders;
        for (std::size_t i = 0; i < keys.size(); ++i) placeholders += i ? ",?" : "?";
        const std::string sql = "SELECT zip, state, city, ac FROM zips WHERE (" + columns + ") >= (" +
                                placeholders + ") ORDER BY " + columns + ", rowid LIMIT 1";
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &query, nullptr);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            sqlite3_bind_text(query, static_cast<int>(i + 1), keys[i].c_str(), -1, SQLITE_TRANSIENT);
        }
        std::string found;
        if (sqlite3_step(query) == SQLITE_ROW) found = reinterpret_cast<const char*>(sqlite3_column_text(query, 2));
        sqlite3_finalize(query);
        return found;
    }

private:
    // Each entry is the text that follows CREATE INDEX, with the index name first. Load creates
    // all three, and Reindex relies on their order.
    static constexpr const char* IndexDefinitions[] = {"zip ON zips(zip)", "state ON zips(state, city, zip)",
                                                       "areacode ON zips(ac, city, zip)"};

    void Open() {
        if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path_);
        // Every connection, including the one Reindex reopens, writes through WAL with full syncs.
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL");
    }

    std::string path_;
    sqlite3* db_ = nullptr;
};

// Wall-clock and CPU seconds (user and system, this process) of one run.
struct Cost {
    // Filled by Measure; main's batch measures divide it with operator/ to get the cost of one
    // operation.
    double wall = 0;
    double cpu = 0;
    // Turns the cost of a batch into the cost of one operation: 200 searches taking 0.1 s give 0.5
    // ms each.
    Cost operator/(int count) const { return {wall / count, cpu / count}; }
};

// getrusage gives each time as seconds plus microseconds; both are folded into seconds, and user
// and system time are added.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Both clocks are read right around run, so work done before the call, such as queued dialog
// answers, is not counted.
Cost Measure(const std::function<void()>& run) {
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    run();
    return {std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds() - cpuStart};
}

// Sorts the chosen member of every cost and takes the element at size/2: with 7 rounds that is the
// 4th smallest, and with 4 it is the upper of the two middle values. costs must not be empty.
double Median(const std::vector<Cost>& costs, double Cost::*part) {
    std::vector<double> values;
    for (const Cost& cost : costs) values.push_back(cost.*part);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same operation on both sides; entry i of each vector comes from round i.
struct Pair {
    std::string what;
    std::vector<Cost> qrvn, peer;  // per operation, one value a round
};

// Prints two lines, wall and then CPU, in milliseconds, with the QRVN/SQLite ratio of the medians:
// 2.0 ms against 4.0 ms prints 0.50.
void Report(const Pair& pair) {
    for (const auto& [name, part] : {std::pair{"wall", &Cost::wall}, std::pair{"CPU", &Cost::cpu}}) {
        const double qrvn = Median(pair.qrvn, part), peer = Median(pair.peer, part);
        std::printf("%-18s %-4s  QRVN %9.3f ms   SQLite %9.3f ms   ratio %5.2f\n", pair.what.c_str(), name,
                    qrvn * 1e3, peer * 1e3, qrvn / peer);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The defaults are 7 rounds and 200 searches; atoi yields 0 for text that is not a number.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const int searches = argc > 2 ? std::atoi(argv[2]) : 200;

    // mkdtemp replaces the X's in place. Making the folder the current directory puts the store's
    // database file and peer.sqlite inside it, and the end of main deletes the folder.
    char folder[] = "/tmp/qrvn-app-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    fs::current_path(folder);
    const std::vector<Row> rows = ReadRows(QRVN_ZIPCODE_TEXT);
    MakeStoreDatabase(rows);
    Peer peer("peer.sqlite");
    peer.Load(rows);

    // The window's dialogs take the answers queued here with Answer instead of waiting for input.
    qrvn::testing::ScriptedDialogs dialogs;
    qrvn::forms::Form window(qrvn::FrmMain(), qrvn::app::BindingTable(), dialogs);
    qrvn::app::BeginRun(window);
    window.Load();
    std::printf("%zu rows, %d rounds, %d searches a round\n", rows.size(), rounds, searches);

    Pair reindex{"Reindex", {}, {}};
    // One lookup in two forms. For the window it is a command and the text typed into its input
    // box; for the peer it is the columns and keys for Peer::Seek. The quick search's "saint
    // joseph, mi" becomes state MI and then city SAINT JOSEPH.
    struct Search {
        Pair pair;
        std::string menuItem, typed, peerColumns;
        std::vector<std::string> peerKeys;
    };
    std::vector<Search> lookups = {
        {{"Quick Search", {}, {}}, "mnuSearchQuick", "saint joseph, mi", "state, city", {"MI", "SAINT JOSEPH"}},
        {{"Zip code search", {}, {}}, "mnuSearchZipCode", "49085", "zip", {"49085"}},
        {{"Area code search", {}, {}}, "mnuSearchAreaCode", "616", "ac", {"616"}},
    };
    for (int round = 0; round < rounds; ++round) {
        reindex.qrvn.push_back(Measure([&] {
            // The reindex command's answers, Yes and then OK, are queued before it runs, so the
            // timed call never waits on a dialog.
            dialogs.Answer(qrvn::forms::AnswerYes);
            dialogs.Answer(qrvn::forms::AnswerOk);
            window.Choose("mnuUtilsReindex");
        }));
        reindex.peer.push_back(Measure([&] { peer.Reindex(); }));
        for (Search& lookup : lookups) {
            // The answers are scripted beforehand: only the commands are timed.
            for (int i = 0; i < searches; ++i) dialogs.Answer(lookup.typed);
            // Each measure covers all the searches of the round and is then divided by their
            // number to give the time of one search.
            lookup.pair.qrvn.push_back(Measure([&] {
                for (int i = 0; i < searches; ++i) window.Choose(lookup.menuItem);
            }) / searches);
            lookup.pair.peer.push_back(Measure([&] {
                for (int i = 0; i < searches; ++i) peer.Seek(lookup.peerColumns, lookup.peerKeys);
            }) / searches);
        }
    }
    // The last command chosen is the area code search, so the window should end up showing area
    // code 616. Otherwise the city it shows is printed, and the exit status stays 0.
    if (window.GetText("txtAreaCode") != "616") std::printf("unexpected window: %s\n", window.GetText("txtCity").c_str());
    Report(reindex);
    for (const Search& lookup : lookups) Report(lookup.pair);

    // The store's tables are closed, and the working directory is moved out of the folder, before
    // the folder and its files are removed.
    qrvn::CloseAll();
    fs::current_path("/");
    fs::remove_all(folder);
    return 0;
}
