#pragma once
// A private database server for the tests of the server store: a cluster that initdb
// makes in a fresh temporary folder, started by pg_ctl on a free port of 127.0.0.1 and
// on a socket in that folder, with trust authentication and a superuser of its own, and
// stopped and removed at the end. The server refuses to run as root, so as root its
// programs run as the user postgres (through runuser).
//
// One cluster serves a whole test run: the CTest fixture qrvn_pg_cluster starts it
// (tests/support/test_cluster_main.cpp) and stops it, and hands its address to the tests
// in a state file named by QRVN_TEST_CLUSTER. Each test takes a schema of its own on it
// (ScratchSchema), so that tests running at once never meet. A test that must stop the
// server makes a cluster of its own (TestCluster).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace qrvn::testing {

// The environment variable naming the state file of the test run's cluster.
inline constexpr const char* ClusterVariable = "QRVN_TEST_CLUSTER";
// The superuser of a test cluster.
inline constexpr const char* ClusterSuperuser = "qrvn_test";

// Where a running cluster is.
struct ClusterAddress {
    std::filesystem::path folder;  // its data folder, which holds its socket too
    int port = 0;

    // A libpq connection string for database as user, with options (a libpq "options"
    // value such as "-c search_path=x") when not empty.
    std::string Setting(const std::string& user = ClusterSuperuser, const std::string& options = "",
                        const std::string& database = "postgres") const;
};

// Runs sql (one or more statements) on the cluster as the superuser; the first value of
// the last statement's result, or the empty text when it gives none. Throws
// std::runtime_error with the server's message when it fails.
std::string RunSql(const ClusterAddress& cluster, const std::string& sql);

// A session of a test's own on a cluster, open while the object lives: for what holds
// something across statements, such as a lock.
class HeldSession {
public:
    // Connects with setting (a libpq connection string); throws std::runtime_error with
    // the server's message when it cannot.
    explicit HeldSession(const std::string& setting);
    ~HeldSession();
    HeldSession(const HeldSession&) = delete;
    HeldSession& operator=(const HeldSession&) = delete;

    // Runs sql (one or more statements): the first value of the last statement's result,
    // or the empty text when it gives none. Throws std::runtime_error with the server's
    // message when it fails.
    std::string Run(const std::string& sql);

private:
    ::pg_conn* connection_;
};

// The folder of the newest PostgreSQL installed, whose programs (initdb, pg_ctl, psql,
// pg_dump, pg_restore) make and serve the test clusters; empty when none is.
std::filesystem::path ServerProgramFolder();

// Why no test cluster can be made on this machine; nothing when one can.
std::optional<std::string> ClusterUnavailable();

// What a cluster serves: tests, whose server does not sync to disk (the tests stop
// servers and kill clients, never the machine), or benchmarks, whose server keeps its
// own settings (fsync and synchronous commit on).
enum class ClusterUse { Tests, Benchmarks };

class TestCluster {
public:
    // Makes and starts a new cluster; throws std::runtime_error with the reason when it
    // cannot.
    explicit TestCluster(ClusterUse use = ClusterUse::Tests);
    // Makes and starts a standby of the running cluster at primary: a base backup of it
    // (pg_basebackup -R) that replays what primary streams to it, read-only until
    // promoted; throws std::runtime_error with the reason when it cannot.
    explicit TestCluster(const ClusterAddress& primary, ClusterUse use = ClusterUse::Tests);
    // Stops the server, unless released, and removes its folder.
    ~TestCluster();
    TestCluster(const TestCluster&) = delete;
    TestCluster& operator=(const TestCluster&) = delete;

    const ClusterAddress& Address() const { return address_; }
    // Stops the server as an administrator would (fast: sessions are ended), and starts
    // it again.
    void Stop();
    void Start();
    // Makes a standby the primary (pg_ctl promote), and waits until it takes writes.
    void Promote();
    // Leaves the cluster running and in place when the object goes (for the fixture).
    void Release() { released_ = true; }

private:
    // A new folder of the cluster, given to the server's user, and a free port.
    void MakeFolder();
    // Makes the cluster's folder, its data folder with program (initdb, pg_basebackup)
    // given args and the data folder ("-D"), and starts it; nothing is left on a failure.
    void Make(const std::string& program, std::vector<std::string> args);

    ClusterAddress address_;
    ClusterUse use_;
    bool released_ = false;
};

// Stops the cluster at address and removes its folder (for the fixture).
void StopCluster(const ClusterAddress& address);

// The test run's cluster, as its state file tells; or why there is none.
struct RunCluster {
    std::optional<ClusterAddress> address;
    std::string unavailable;  // the reason, when there is no address
};
// Writes state for the run's cluster to file, and reads it back.
void WriteClusterState(const std::filesystem::path& file, const RunCluster& state);
RunCluster ReadClusterState(const std::filesystem::path& file);
// The cluster of this test run, when QRVN_TEST_CLUSTER names one (the test is part of a
// run against the server store); nothing otherwise.
std::optional<RunCluster> ThisRunsCluster();

// A schema of its own on a cluster, named by QRVN_DATABASE while the object lives, so
// that the store keeps its tables there; dropped with them when it goes.
class ScratchSchema {
public:
    explicit ScratchSchema(const ClusterAddress& cluster);
    ~ScratchSchema();
    ScratchSchema(const ScratchSchema&) = delete;
    ScratchSchema& operator=(const ScratchSchema&) = delete;

    const std::string& Name() const { return name_; }
    // The setting that puts the store's tables in this schema, as user.
    std::string Setting(const std::string& user = ClusterSuperuser) const;

private:
    ClusterAddress cluster_;
    std::string name_;
    std::optional<std::string> previous_;  // QRVN_DATABASE before
};

}  // namespace qrvn::testing
