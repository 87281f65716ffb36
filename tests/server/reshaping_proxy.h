#pragma once
// A hostile server for the tests: a stand-in that passes every message between its
// clients and the test run's cluster, except that it gives each row result whose first
// column has a chosen name another number of columns (the first ones, or the last one
// repeated), in its description and in every row, and each of its rows as many times as
// chosen, as a server that lies would. So the store's real code meets real wrong-shaped
// results at any statement the test picks.
//
// It can also cut a connection at a commit (CutAtNextCommit), as a network or a server
// that fails at that moment would, with the commit reaching the server or not.
//
// It listens on a socket of its own in a scratch folder, and serves any number of
// connections at once, each on a thread of its own, until it goes.

#include <atomic>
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
    // Passes every result unchanged.
    explicit ReshapingProxy(const ClusterAddress& cluster);
    ~ReshapingProxy();
    ReshapingProxy(const ReshapingProxy&) = delete;
    ReshapingProxy& operator=(const ReshapingProxy&) = delete;

    // setting (a libpq connection string for the cluster) sent through the proxy instead.
    std::string Through(const std::string& setting) const;

    // The next query of any client that ends with COMMIT ends that client's connection:
    // passed on to the server, which commits, and its answer never passed back
    // (reachesServer), or never passed on, so that the server rolls back.
    void CutAtNextCommit(bool reachesServer);

private:
    enum class Cut { None, BeforeCommit, AfterCommit };

    void Accept();
    void Serve(int client);
    // Whether the client's bytes end a query with COMMIT, when a cut is waiting for one:
    // then the server gets it (and answers it) or not, as the cut says.
    bool CutHere(const std::string& bytes, int server);

    ClusterAddress cluster_;
    std::string firstColumn_;
    int columns_;
    int copies_;
    std::atomic<Cut> cut_{Cut::None};
    ScratchDir folder_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};  // a pipe whose closing ends every thread
    std::thread acceptor_;
    std::vector<std::thread> served_;
};

}  // namespace qrvn::testing
