/*
 * Runs a private CUPS scheduler for the tests: the constructor writes cupsd.conf and
 * cups-files.conf into the scratch folder, points CUPS_SERVER at the scheduler's socket, forks and
 * execs cupsd on those files, then keeps calling lpadmin until queue Q can be created. Command
 * runs CUPS tools with that folder as working directory, WaitForCompletion polls the error log,
 * and Documents reads the preserved spool files. The destructor stops and reaps the scheduler and
 * removes CUPS_SERVER. That variable belongs to the whole process, so two live instances would
 * share it.
 */
#include "tests/qrvn/app/private_scheduler.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace qrvn::testing {

namespace {

constexpr const char* Scheduler = "/usr/sbin/cupsd";
// Patience bounds both the start-up wait and each job wait; with Look as the poll interval, that
// is at most about 600 polls.
constexpr auto Patience = std::chrono::seconds(30);
constexpr auto Look = std::chrono::milliseconds(50);

// Reads the file in binary. A file that cannot be opened inserts nothing, so the result is an
// empty string; this lets Log be polled before cupsd has written its error log.
std::string FileText(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

// The configuration: the socket alone to listen on, anyone on it allowed everything,
// documents kept after their jobs.
void WriteConfiguration(const fs::path& dir) {
    // cups-files.conf points every folder setting here, so the folders must exist before cupsd
    // starts.
    for (const char* folder : {"spool", "tmp", "state", "cache", "log"}) fs::create_directories(dir / folder);
    std::ofstream(dir / "cupsd.conf") << "Listen " << (dir / "cups.sock").string() << "\n"
                                      << "LogLevel info\n"
                                         "Browsing Off\n"
                                         "WebInterface No\n"
                                         "DefaultAuthType None\n"
                                         "PreserveJobFiles Yes\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                         "  </Limit>\n</Policy>\n";
    std::ofstream files(dir / "cups-files.conf");
    files << "ServerRoot " << dir.string() << "\n";
    for (const auto& [setting, folder] : {std::pair{"RequestRoot", "spool"}, {"TempDir", "tmp"}, {"StateDir", "state"},
                                          {"CacheDir", "cache"}})
        files << setting << " " << (dir / folder).string() << "\n";
    for (const char* log : {"ErrorLog", "AccessLog", "PageLog"}) files << log << " " << (dir / "log" / log).string() << "\n";
    files << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice Yes\n";
}

}  // namespace

std::string PrivateScheduler::Unusable() {
    if (geteuid() != 0) return "the CUPS scheduler runs as root: run the tests as root, as CI does";
    if (access(Scheduler, X_OK) != 0) return "cupsd is not installed (scripts/install-deps.sh installs cups-daemon)";
    return {};
}

PrivateScheduler::PrivateScheduler(const fs::path& dir) : dir_(dir) {
    WriteConfiguration(dir_);
    // Set before fork and before any lpadmin call, so cupsd and every tool run through Command
    // reach this socket.
    setenv("CUPS_SERVER", (dir_ / "cups.sock").c_str(), 1);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // Child process. -f keeps cupsd in the foreground, so pid_ is the scheduler itself and the
    // destructor's kill and waitpid reach it. If exec fails, _exit(127) ends the child without
    // running the parent's cleanup.
    if (pid_ == 0) {
        execl(Scheduler, Scheduler, "-f", "-c", (dir_ / "cupsd.conf").c_str(), "-s", (dir_ / "cups-files.conf").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    // The socket is not ready at once. The first lpadmin that succeeds (creating Q, enabled and
    // accepting with -E) proves the scheduler answers.
    while (Command({"lpadmin", "-p", "Q", "-E", "-v", "file:///dev/null"}) != 0) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the CUPS scheduler does not answer");
        std::this_thread::sleep_for(Look);
    }
    // Makes Q the default, so a job sent without a destination lands on it.
    if (Command({"lpadmin", "-d", "Q"}) != 0) throw std::runtime_error("the queue Q cannot be made the default");
}

PrivateScheduler::~PrivateScheduler() {
    // waitpid blocks until cupsd has exited, so no zombie is left and the scratch folder is no
    // longer in use.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    unsetenv("CUPS_SERVER");
}

int PrivateScheduler::Command(const std::vector<std::string>& command) const {
    // The admin tools (lpadmin, cupsdisable, cupsreject) are looked for in /usr/sbin first; other
    // names fall back to /usr/bin.
    const fs::path program = fs::path("/usr/sbin") / command.front();
    const fs::path found = fs::exists(program) ? program : fs::path("/usr/bin") / command.front();
    return RunProcess(found, {command.begin() + 1, command.end()}, dir_).exitCode;
}

bool PrivateScheduler::WaitForCompletion(int job) const {
    // For job 1 this is "[Job 1] Job completed.", searched in the whole ErrorLog on each poll.
    const std::string completed = "[Job " + std::to_string(job) + "] Job completed.";
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (Log().find(completed) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(Look);
    }
    return true;
}

std::string PrivateScheduler::Log() const { return FileText(dir_ / "log" / "ErrorLog"); }

std::vector<std::string> PrivateScheduler::Documents() const {
    std::vector<fs::path> files;
    // Only files whose names start with "d" are taken as kept documents. They are sorted by file
    // name so the order is stable between calls.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "spool"))
        if (entry.path().filename().string().starts_with("d")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> documents;
    for (const fs::path& file : files) documents.push_back(FileText(file));
    return documents;
}

}  // namespace qrvn::testing
