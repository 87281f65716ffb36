// The CTest fixture of the server store's tests: "start STATE" makes and starts the test
// run's cluster and writes where it is to the state file STATE; "stop STATE" stops it and
// removes it. Where no cluster can be made, start writes the reason instead, and fails
// only in CI (QRVN_CI=1), where the tests that need it must run. "start STATE durable"
// makes a cluster for benchmarks (ClusterUse::Benchmarks).

#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/support/pg_cluster.h"
#include "tests/support/support.h"

using namespace qrvn::testing;

int main(int argc, char** argv) {
    const std::string action = argc >= 3 ? argv[1] : "";
    const bool durable = argc == 4 && std::string(argv[3]) == "durable";
    if ((action != "start" && action != "stop") || (argc == 4 && (!durable || action != "start")) || argc > 4) {
        std::fprintf(stderr, "usage: %s start STATE-FILE [durable] | stop STATE-FILE\n", argv[0]);
        return 2;
    }
    const std::filesystem::path state = argv[2];
    if (action == "stop") {
        const RunCluster cluster = ReadClusterState(state);
        if (cluster.address) StopCluster(*cluster.address);
        std::filesystem::remove(state);
        return 0;
    }
    if (const auto reason = ClusterUnavailable()) {
        WriteClusterState(state, {std::nullopt, *reason});
        std::printf("no test cluster: %s\n", reason->c_str());
        return InCi() ? 1 : 0;
    }
    try {
        TestCluster cluster(durable ? ClusterUse::Benchmarks : ClusterUse::Tests);
        cluster.Release();
        WriteClusterState(state, {cluster.Address(), ""});
        std::printf("test cluster on port %d in %s\n", cluster.Address().port, cluster.Address().folder.c_str());
        return 0;
    } catch (const std::runtime_error& error) {
        WriteClusterState(state, {std::nullopt, error.what()});
        std::fprintf(stderr, "cannot start the test cluster: %s\n", error.what());
        return 1;
    }
}
