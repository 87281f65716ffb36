/*
 * Turns on logging of every statement for a test cluster, then counts the round trips that the
 * server log shows after a mark. The constructor sets the duration threshold to zero, reloads the
 * configuration, polls until the setting reads back and marks the log's current size. Mark moves
 * that offset forward, Logged reads the file from it, and RoundTrips sorts the duration lines of
 * that text.
 */
#include "tests/server/statement_log.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qrvn::testing {

StatementLog::StatementLog(const ClusterAddress& cluster) : log_((cluster.folder / "server.log").string()) {
    RunSql(cluster, "ALTER SYSTEM SET log_min_duration_statement = 0");
    RunSql(cluster, "SELECT pg_reload_conf()");
    // The server reads its settings again a moment after the signal.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms for up to 10 seconds, because a statement run before the reload takes
    // effect would go unlogged.
    while (RunSql(cluster, "SHOW log_min_duration_statement") != "0") {
        if (std::chrono::steady_clock::now() > until) throw std::runtime_error("the server never logged statements");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Counting starts here, so the SHOW statements run while waiting are left out.
    Mark();
}

void StatementLog::Mark() { mark_ = std::filesystem::file_size(log_); }

std::string StatementLog::Logged() const {
    std::ifstream in(log_);
    in.seekg(static_cast<std::streamoff>(mark_));
    std::ostringstream logged;
    logged << in.rdbuf();
    return logged.str();
}

int StatementLog::RoundTrips() const {
    std::istringstream lines(Logged());
    int trips = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t logged = line.find("LOG:  duration: ");
        if (logged == std::string::npos) continue;
        // The text after the duration, such as "statement: ...", "parse <unnamed>: ...", "bind
        // ..." or "execute name: ..."; bind lines never count.
        const std::string_view what = std::string_view(line).substr(line.find(" ms  ", logged) + 5);
        // An unnamed statement is parsed and bound in the round trip that runs it.
        const bool preparedApart = what.starts_with("parse ") && !what.starts_with("parse <unnamed>");
        if (what.starts_with("statement: ") || what.starts_with("execute ") || preparedApart) ++trips;
    }
    return trips;
}

}  // namespace qrvn::testing
