// Times the store's operations as the programs use them, on the zip code table of a
// database already built (by QRVNGEN): a file, or the server that QRVN_DATABASE names.
// Prints one line per measure, "name wall_us cpu_us": the median over the rounds of the
// wall time and of this process's CPU time per operation (for the server, the server's
// own work is in its processes, not in the CPU time here).
//
//   seek-read  SeekGreaterOrEqual on ZIP to a random zip code, then ReadRecord (QRVN's
//              zip code search; every operation sees other programs' commits)
//   next-read  MoveNext then ReadRecord along ZIP (QRVN's Next)
//   list-read  the same under HoldSnapshot (QRVS's listing)
//   reindex    the three indexes deleted and created again, the table closed and opened
//              (QRVN's reindex), once per round
//
// Usage: qrvn-server-ops DATABASE ROUNDS OPERATIONS [MEASURE...]
//   (MEASURE: the names of the measures to run, all of them when none is named)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"

namespace {

using namespace qrvn;
constexpr TableHandle kHandle = 1;

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Times {
    double wall = 0;
    double cpu = 0;
};

// work run once, its wall and CPU seconds.
Times Timed(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), CpuSeconds() - cpu};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Open(const std::string& database) { OpenTable(database, ZipTableName, kHandle, ZipTableDescriptor()); }

std::string record(ZipRecordLength, ' ');

void Steps(int operations) {
    for (int i = 0; i < operations; ++i) {
        MoveNext(kHandle);
        if (AtEnd(kHandle)) MoveFirst(kHandle);
        ReadRecord(kHandle, record);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DATABASE ROUNDS OPERATIONS [MEASURE...]\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> chosen(argv + 4, argv + argc);
    const std::string database = argv[1];
    const int rounds = std::atoi(argv[2]);
    const int operations = std::atoi(argv[3]);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> zip(0, 99899);  // below the last zip code of every table
    const auto zipText = [&] {
        char text[8];
        std::snprintf(text, sizeof text, "%05d", zip(random));
        return std::string(text);
    };

    struct Measure {
        const char* name;
        int perRound;
        std::function<Times()> round;  // the times of the part measured
    };
    const std::vector<Measure> measures = {
        {"seek-read", operations,
         [&] {
             Open(database);
             SetIndex(kHandle, "ZIP");
             const Times times = Timed([&] {
                 for (int i = 0; i < operations; ++i) {
                     SeekGreaterOrEqual(kHandle, {zipText()});
                     if (!AtEnd(kHandle)) ReadRecord(kHandle, record);
                 }
             });
             CloseAll();
             return times;
         }},
        {"next-read", operations,
         [&] {
             Open(database);
             SetIndex(kHandle, "ZIP");
             SeekGreaterOrEqual(kHandle, {zipText()});
             const Times times = Timed([&] { Steps(operations); });
             CloseAll();
             return times;
         }},
        {"list-read", operations,
         [&] {
             Open(database);
             HoldSnapshot(kHandle);
             SetIndex(kHandle, "ZIP");
             SeekGreaterOrEqual(kHandle, {zipText()});
             const Times times = Timed([&] { Steps(operations); });
             CloseAll();
             return times;
         }},
        {"reindex", 1,
         [&] {
             return Timed([&] {
                 Open(database);
                 for (const IndexDefinition& index : ReindexIndexes()) {
                     DeleteIndex(kHandle, index.name);
                     CreateIndex(kHandle, index.name, false, index.columns);
                 }
                 CloseTable(kHandle);
                 Open(database);
                 CloseAll();
             });
         }},
    };
    for (const Measure& measure : measures) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), measure.name) == chosen.end()) continue;
        std::vector<double> wall, cpu;
        for (int round = 0; round < rounds; ++round) {
            const Times times = measure.round();
            wall.push_back(times.wall * 1e6 / measure.perRound);
            cpu.push_back(times.cpu * 1e6 / measure.perRound);
        }
        std::printf("%s %.1f %.1f\n", measure.name, Median(wall), Median(cpu));
    }
    return 0;
}
