#pragma once
// The statements a private test cluster runs, read from its server log: for the tests
// of how many round trips the store makes. The cluster logs every message of every
// session (log_min_duration_statement 0) once the object is made.

#include <cstdint>
#include <string>

#include "tests/support/pg_cluster.h"

namespace qrvn::testing {

class StatementLog {
public:
    // Makes cluster log every statement, and waits until new sessions do.
    explicit StatementLog(const ClusterAddress& cluster);

    // From now on: what RoundTrips and Logged read begins here.
    void Mark();
    // The round trips the server answered since the mark: each simple query (however
    // many statements it holds), each run of a statement (prepared or not), each
    // statement prepared by name apart from its run.
    int RoundTrips() const;
    // The log's lines since the mark, for a failure's message.
    std::string Logged() const;

private:
    std::string log_;  // the server log's file
    std::uintmax_t mark_ = 0;
};

}  // namespace qrvn::testing
