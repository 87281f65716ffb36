#pragma once
// A hostile server for the tests: a stand-in that passes every message between its
// clients and the test run's cluster, except that it gives each row result whose first
// column has a chosen name another number of columns (the first ones, or the last one
// repeated), in its description and in every row, and each of its rows as many times as
// chosen, as a server that lies would. So the store's real code meets real wrong-shaped
// results at any statement the test picks.
//
// It listens on a socket of its own in a scratch folder, and serves any number of
// connections at once, each on a thread of its own, until it goes.

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pg_cluster.h"
#include "tests/support/support.h"

namespace qrvn::testing {

class ReshapingProxy {
public:
    // Gives results whose first column is named firstColumn columns columns, and each of
    // their rows copies times.
    ReshapingProxy(const ClusterAddress& cluster, std::string firstColumn, int columns, int copies = 1);
    ~ReshapingProxy();
    ReshapingProxy(const ReshapingProxy&) = delete;
    ReshapingProxy& operator=(const ReshapingProxy&) = delete;

    // setting (a libpq connection string for the cluster) sent through the proxy instead.
    std::string Through(const std::string& setting) const;

private:
    void Accept();
    void Serve(int client);

    ClusterAddress cluster_;
    std::string firstColumn_;
    int columns_;
    int copies_;
    ScratchDir folder_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};  // a pipe whose closing ends every thread
    std::thread acceptor_;
    std::vector<std::thread> served_;
};

}  // namespace qrvn::testing
