/*
 * Makes, runs and removes private PostgreSQL clusters for the tests. TestCluster makes a temporary
 * folder and picks a free port, fills the data folder with initdb or pg_basebackup, and starts the
 * server with pg_ctl. Every server program goes through RunServerProgram, which runs it as
 * postgres under root. A run's cluster address passes between processes in a key=value state file
 * named by QRVN_TEST_CLUSTER. ScratchSchema gives each test a schema and points QRVN_DATABASE at
 * it while it lives.
 */
#include "tests/support/pg_cluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <libpq-fe.h>

#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace qrvn::testing {

fs::path ServerProgramFolder() {
    fs::path newest;
    int newestVersion = -1;
    std::error_code error;
    // With the error_code form, a missing /usr/lib/postgresql gives no entries and an empty result
    // instead of an exception. atoi reads the folder name's leading number as the version ("16"
    // gives 16, a non-numeric name 0), and only a folder with both initdb and pg_ctl counts.
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const fs::path bin = entry.path() / "bin";
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > newestVersion && fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl")) {
            newest = bin;
            newestVersion = version;
        }
    }
    return newest;
}

namespace {

// The server's programs run as this user when the tests run as root.
constexpr const char* kServerUser = "postgres";
constexpr const char* kRunUser = "/usr/sbin/runuser";
constexpr std::chrono::seconds kServerTimeout{180};

bool AsRoot() { return ::geteuid() == 0; }

// Runs one of the server's programs with args, as the server's user; its output when it
// fails, in the exception.
void RunServerProgram(const std::string& name, const std::vector<std::string>& args, const fs::path& cwd) {
    const fs::path program = ServerProgramFolder() / name;
    std::vector<std::string> line;
    // As root the command becomes runuser -u postgres -- PROGRAM ARGS; otherwise the program runs
    // directly with args alone.
    if (AsRoot()) line = {"-u", kServerUser, "--", program.string()};
    line.insert(line.end(), args.begin(), args.end());
    const ProcessResult result =
        RunProcess(AsRoot() ? fs::path(kRunUser) : program, AsRoot() ? line : args, cwd, "", kServerTimeout);
    if (result.exitCode != 0) {
        throw std::runtime_error(name + " failed (" + std::to_string(result.exitCode) + "): " + result.out + result.err);
    }
}

// A port of 127.0.0.1 that no one listens on now.
int FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays 0 from the value-initialisation, so bind lets the kernel choose a port and
    // getsockname reads it back; a failed socket call leaves probe at -1, so bind fails and this
    // throws.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(probe);
    if (!bound) throw std::runtime_error("no free port");
    return ntohs(address.sin_port);
}

fs::path DataFolder(const ClusterAddress& address) { return address.folder / "data"; }

void StartServer(const ClusterAddress& address, ClusterUse use) {
    // -k puts the Unix socket in the cluster folder, which Setting uses as host; only test
    // clusters turn fsync off.
    std::string options = "-p " + std::to_string(address.port) + " -k " + address.folder.string() +
                          " -c listen_addresses=127.0.0.1";
    if (use == ClusterUse::Tests) options += " -c fsync=off";
    RunServerProgram("pg_ctl",
                     {"-D", DataFolder(address).string(), "-l", (address.folder / "server.log").string(), "-w", "-t",
                      std::to_string(kServerTimeout.count()), "-o", options, "start"},
                     address.folder);
}

}  // namespace

std::string ClusterAddress::Setting(const std::string& user, const std::string& options,
                                    const std::string& database) const {
    // libpq takes a host that is a path as the folder of a Unix socket, so sessions use the socket
    // in the cluster folder.
    std::string setting = "host=" + folder.string() + " port=" + std::to_string(port) + " user=" + user +
                          " dbname=" + database;
    // The quotes keep the blank inside one value, e.g. options='-c search_path=scratch_1_2'.
    if (!options.empty()) setting += " options='" + options + "'";
    return setting;
}

HeldSession::HeldSession(const std::string& setting) : connection_(PQconnectdb(setting.c_str())) {
    // A failed PQconnectdb still returns a connection that must be finished, so its message is
    // copied first.
    if (PQstatus(connection_) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection_);
        PQfinish(connection_);
        throw std::runtime_error("cannot reach the test cluster: " + message);
    }
    PQsetNoticeProcessor(connection_, [](void*, const char*) {}, nullptr);
}

HeldSession::~HeldSession() { PQfinish(connection_); }

std::string HeldSession::Run(const std::string& sql) {
    PGresult* result = PQexec(connection_, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    std::string value;
    // The first cell is copied before PQclear frees the result; a result without rows leaves value
    // empty.
    if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) value = PQgetvalue(result, 0, 0);
    PQclear(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        throw std::runtime_error(sql + ": " + PQerrorMessage(connection_));
    }
    return value;
}

std::string RunSql(const ClusterAddress& cluster, const std::string& sql) { return HeldSession(cluster.Setting()).Run(sql); }

std::optional<std::string> ClusterUnavailable() {
    if (ServerProgramFolder().empty()) {
        return std::string("the PostgreSQL server is not installed (scripts/install-deps.sh installs postgresql)");
    }
    // Under root both the postgres account and an executable runuser are needed, since every
    // server program runs through them.
    if (AsRoot() && (::getpwnam(kServerUser) == nullptr || ::access(kRunUser, X_OK) != 0)) {
        return std::string("the server cannot run as root, and there is no user postgres or no runuser to run it as");
    }
    return std::nullopt;
}

void TestCluster::MakeFolder() {
    if (const auto reason = ClusterUnavailable()) throw std::runtime_error(*reason);
    std::string pattern = (fs::temp_directory_path() / "qrvn-pg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the cluster");
    address_.folder = pattern;
    // Under root the server's programs run as postgres and must write into this folder, so it is
    // handed over; on failure the folder is removed.
    if (AsRoot()) {
        const passwd* server = ::getpwnam(kServerUser);
        if (::chown(pattern.c_str(), server->pw_uid, server->pw_gid) != 0) {
            fs::remove_all(address_.folder);
            throw std::runtime_error("cannot give the cluster's folder to the user postgres");
        }
    }
    address_.port = FreePort();
}

TestCluster::TestCluster(ClusterUse use) : use_(use) {
    Make("initdb", {"-U", ClusterSuperuser, "-A", "trust", "-E", "UTF8", "--no-locale", "--no-sync"});
}

TestCluster::TestCluster(const ClusterAddress& primary, ClusterUse use) : use_(use) {
    // A fast checkpoint, so that the backup does not wait for a spread one.
    Make("pg_basebackup", {"-h", primary.folder.string(), "-p", std::to_string(primary.port), "-U", ClusterSuperuser,
                           "-R", "-X", "stream", "-c", "fast", "--no-sync"});
}

void TestCluster::Make(const std::string& program, std::vector<std::string> args) {
    MakeFolder();
    try {
        args.insert(args.begin(), {"-D", DataFolder(address_).string()});
        RunServerProgram(program, args, address_.folder);
        StartServer(address_, use_);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(address_.folder, ignored);
        throw;
    }
}

void TestCluster::Promote() {
    RunServerProgram("pg_ctl", {"-D", DataFolder(address_).string(), "-w", "promote"}, address_.folder);
}

TestCluster::~TestCluster() {
    // A released cluster is left running for the fixture to stop later with StopCluster.
    if (!released_) StopCluster(address_);
}

void TestCluster::Stop() {
    RunServerProgram("pg_ctl", {"-D", DataFolder(address_).string(), "-m", "fast", "-w", "stop"}, address_.folder);
}

void TestCluster::Start() { StartServer(address_, use_); }

void StopCluster(const ClusterAddress& address) {
    try {
        RunServerProgram("pg_ctl", {"-D", DataFolder(address).string(), "-m", "immediate", "-w", "stop"},
                         address.folder);
    } catch (const std::runtime_error&) {
        // Already stopped: only the folder is left to remove.
    }
    std::error_code ignored;
    fs::remove_all(address.folder, ignored);
}

void WriteClusterState(const fs::path& file, const RunCluster& state) {
    std::ofstream out(file, std::ios::trunc);
    if (state.address) {
        // E.g. folder=/tmp/qrvn-pg-a1b2c3 and then port=45123 on the next line; without an address
        // only the reason is written.
        out << "folder=" << state.address->folder.string() << "\nport=" << state.address->port << "\n";
    } else {
        out << "unavailable=" << state.unavailable << "\n";
    }
}

RunCluster ReadClusterState(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return {std::nullopt, "the test cluster was not started (its state file " + file.string() + " is missing)"};
    RunCluster state;
    ClusterAddress address;
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        // Lines without '=' are skipped; the value is everything after the first '=', so a reason
        // may contain '='.
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "folder") address.folder = value;
        if (key == "port") address.port = std::atoi(value.c_str());
        if (key == "unavailable") state.unavailable = value;
    }
    // An address counts only with both a folder and a non-zero port; a file with neither address
    // nor reason gets a reason here, so the result always carries one or the other.
    if (!address.folder.empty() && address.port != 0) state.address = address;
    if (!state.address && state.unavailable.empty()) state.unavailable = "the test cluster's state file is unreadable";
    return state;
}

std::optional<RunCluster> ThisRunsCluster() {
    const char* file = std::getenv(ClusterVariable);
    if (file == nullptr || *file == '\0') return std::nullopt;
    return ReadClusterState(file);
}

ScratchSchema::ScratchSchema(const ClusterAddress& cluster) : cluster_(cluster) {
    static std::atomic<int> made{0};
    // The process id and a counter shared by all threads keep names apart across processes and
    // within one, e.g. scratch_4242_3.
    name_ = "scratch_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    RunSql(cluster_, "CREATE SCHEMA " + name_);
    // The old value is kept so the destructor can restore it, or unset the variable when there was
    // none.
    if (const char* previous = std::getenv("QRVN_DATABASE")) previous_ = previous;
    ::setenv("QRVN_DATABASE", Setting().c_str(), 1);
}

ScratchSchema::~ScratchSchema() {
    if (previous_) {
        ::setenv("QRVN_DATABASE", previous_->c_str(), 1);
    } else {
        ::unsetenv("QRVN_DATABASE");
    }
    try {
        // lock_timeout bounds how long DROP waits on locks another session still holds; a failure
        // is swallowed because a destructor must not throw.
        RunSql(cluster_, "SET lock_timeout = '10s'; DROP SCHEMA " + name_ + " CASCADE");
    } catch (const std::runtime_error&) {
        // The cluster goes at the end of the run, and the schema with it.
    }
}

std::string ScratchSchema::Setting(const std::string& user) const {
    return cluster_.Setting(user, "-c search_path=" + name_);
}

}  // namespace qrvn::testing
