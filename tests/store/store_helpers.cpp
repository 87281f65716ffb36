/*
 * Shared helpers for the store tests: turning a StoreError into its message text, finding a
 * program on PATH, running work in forked children, and walking a zip table's records in index
 * order. ChildProcess forks on construction and talks to its child over two pipes, using one-byte
 * signals each way plus a final stream of text read to end of file. InChild and StartHolder are
 * built on that protocol. A global environment skips a server-store run that has no cluster
 * address, and fails it in CI.
 */
#include "tests/store/store_helpers.h"

#include <sys/wait.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "store/src/text_order.h"
#include "tests/support/fixture.h"

namespace qrvn::testing {

// Only StoreError is caught and any other exception propagates; "no failure" marks an operation
// that did not throw.
std::string FailureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const StoreError& error) {
        return error.what();
    }
    return "no failure";
}

// The cause is added after ": " only when it is non-empty; otherwise only the message is returned.
std::string FailureAndCause(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const StoreError& error) {
        return error.Cause().empty() ? std::string(error.what()) : std::string(error.what()) + ": " + error.Cause();
    }
    return "no failure";
}

// Splits PATH on ':' and treats an empty entry as the current folder; the first executable
// candidate wins, and an empty path means none was found or PATH is unset.
std::filesystem::path InstalledProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

namespace {

// In a run against the server store, the tests wait for the cluster: without one they
// are skipped, with the reason (in CI they fail, as they must run there).
class ServerRun : public ::testing::Environment {
public:
    // A run with no cluster configured, or with one that has an address, goes ahead; only a
    // configured cluster with no address stops it, citing the reason it is unavailable.
    void SetUp() override {
        const std::optional<RunCluster> cluster = ThisRunsCluster();
        if (!cluster || cluster->address) return;
        if (InCi()) FAIL() << "no test cluster: " << cluster->unavailable;
        GTEST_SKIP() << "no test cluster: " << cluster->unavailable;
    }
};

::testing::Environment* const serverRun = ::testing::AddGlobalTestEnvironment(new ServerRun);

}  // namespace

// True for any run configured for a cluster, including one the environment above skips.
bool OnServer() { return ThisRunsCluster().has_value(); }

ScratchDatabase::ScratchDatabase() {
    const std::optional<RunCluster> cluster = ThisRunsCluster();
    // Without a cluster address, schema_ is left empty.
    if (cluster && cluster->address) schema_ = std::make_unique<ScratchSchema>(*cluster->address);
}

// The child has no test framework to report to, so a failed write ends it with exit code 1, which
// Wait reports as failure.
void ChildPipes::Signal() const {
    if (::write(out, "+", 1) != 1) ::_exit(1);
}

// Blocks for one byte; end of file, meaning the parent closed its end, also ends the child with
// code 1.
void ChildPipes::AwaitSignal() const {
    char byte = 0;
    if (::read(in, &byte, 1) != 1) ::_exit(1);
}

// Printable bytes appear as themselves and others as \xHH; a run longer than eight repeats is
// written once followed by *count. For example, ten 'a' bytes become "a*10", while eight stay as
// eight letters.
std::string Visible(const std::string& text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t run = 1;
        while (at + run < text.size() && text[at + run] == text[at]) ++run;
        const auto c = static_cast<unsigned char>(text[at]);
        char piece[8];
        std::snprintf(piece, sizeof piece, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
        if (run > 8) {
            shown += std::string(piece) + "*" + std::to_string(run);
            at += run;
        } else {
            shown += piece;
            ++at;
        }
    }
    return shown;
}

// The up pipe carries bytes from child to parent and the down pipe from parent to child; the child
// ends with _exit, 0 normally and 2 on any exception, so no exit handlers or static destructors
// run in it.
ChildProcess::ChildProcess(const std::function<void(const ChildPipes&)>& work) {
    int up[2];
    int down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(up[0]);
        ::close(down[1]);
        try {
            work(ChildPipes{down[0], up[1]});
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    // The parent closed its copy of the child's write end, so ReadRest sees end of file once the
    // child exits instead of blocking forever.
    from_ = up[0];
    to_ = down[1];
}

// After an earlier Wait, pid_ is -1, so Kill and Wait both do nothing here.
ChildProcess::~ChildProcess() {
    Kill();
    Wait();
    ::close(from_);
    ::close(to_);
}

void ChildProcess::Signal() {
    if (::write(to_, "+", 1) != 1) ADD_FAILURE() << "the child is gone";
}

// Reads exactly count bytes in chunks of up to 256; it returns false if the child closes the pipe
// or a read fails first.
bool ChildProcess::ReadBytes(std::size_t count) {
    char buffer[256];
    while (count > 0) {
        const ssize_t n = ::read(from_, buffer, count < sizeof buffer ? count : sizeof buffer);
        if (n <= 0) return false;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// Collects everything up to end of file, which comes when the child exits.
std::string ChildProcess::ReadRest() {
    std::string rest;
    char buffer[4096];
    for (ssize_t n; (n = ::read(from_, buffer, sizeof buffer)) > 0;) rest.append(buffer, static_cast<std::size_t>(n));
    return rest;
}

void ChildProcess::Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

// True only for a normal exit with status 0; a kill or exit code 1 or 2 gives false. pid_ is
// reset, so a second call returns false.
bool ChildProcess::Wait() {
    if (pid_ <= 0) return false;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The holder signals once with the table open, waits for the parent's signal, closes everything
// and signals again, so the second byte confirms it has let go.
std::unique_ptr<ChildProcess> StartHolder(const std::string& database) {
    return std::make_unique<ChildProcess>([database](const ChildPipes& pipes) {
        OpenTable(database, ZipTableName, 1, ZipTableDescriptor());
        pipes.Signal();
        pipes.AwaitSignal();
        CloseAll();
        pipes.Signal();
    });
}

// The whole result goes out in one write; a short write, an exception or any other failed exit
// gives "child failed" instead of a partial result.
std::string InChild(const std::function<std::string()>& work) {
    ChildProcess child([&](const ChildPipes& pipes) {
        const std::string result = work();
        if (::write(pipes.out, result.data(), result.size()) != static_cast<ssize_t>(result.size())) ::_exit(1);
    });
    const std::string result = child.ReadRest();
    return child.Wait() ? result : "child failed";
}

void ZipTableTest::Open(const std::vector<std::string>& rows, bool withIndexes) {
    MakeZipDatabase(File(), rows, withIndexes);
    OpenTable(File().string(), ZipTableName, kHandle, ZipTableDescriptor());
}

ZipCodeRecord Current(TableHandle handle) {
    ZipCodeRecord record;
    ReadRecord(handle, record.Bytes());
    return record;
}

std::string CurrentZip(TableHandle handle) {
    // Trailing blanks are dropped from the zip field, so callers compare against plain strings
    // such as "49022".
    return std::string(WithoutTrailingBlanks(Current(handle).Get(ZipField::ZipCode)));
}

std::vector<std::string> ZipsForward(TableHandle handle) {
    std::vector<std::string> zips;
    // Lists the zips in the order of whichever index is currently set.
    for (MoveFirst(handle); !AtEnd(handle); MoveNext(handle)) zips.push_back(CurrentZip(handle));
    return zips;
}

std::vector<std::string> ZipsBackward(TableHandle handle) {
    std::vector<std::string> zips;
    // Stops as soon as either AtBeginning or AtEnd reports after a move, giving the zips from last
    // back to first.
    for (MoveLast(handle); !AtBeginning(handle) && !AtEnd(handle); MovePrevious(handle)) {
        zips.push_back(CurrentZip(handle));
    }
    return zips;
}

}  // namespace qrvn::testing
