#pragma once
// A CUPS scheduler of the test's own (Debian's cups-daemon): its configuration, socket,
// spool folder and logs in a scratch folder, nothing shared with a scheduler the
// machine may run. It keeps every submitted document (PreserveJobFiles) and has one raw
// queue "Q", the default destination, that prints to /dev/null. Programs reach it
// through CUPS_SERVER, which the scheduler sets for this process while it lives.
//
// The scheduler runs as root: Usable() says whether it can be started here, and why not.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qrvn::testing {

class PrivateScheduler {
public:
    // Empty when the scheduler can run here; otherwise the reason it cannot.
    static std::string Unusable();

    // Starts the scheduler in folder dir and adds the queue; throws std::runtime_error
    // when it does not answer within a generous time.
    explicit PrivateScheduler(const std::filesystem::path& dir);
    // Ends the scheduler and waits for it; CUPS_SERVER is taken away again.
    ~PrivateScheduler();
    PrivateScheduler(const PrivateScheduler&) = delete;
    PrivateScheduler& operator=(const PrivateScheduler&) = delete;

    // Runs a CUPS command (lpadmin, cupsreject...) against this scheduler; its exit status.
    int Command(const std::vector<std::string>& command) const;
    // Waits until the scheduler's log says that job number `job` completed; false after
    // a generous time.
    bool WaitForCompletion(int job) const;
    // The log of the scheduler.
    std::string Log() const;
    // The documents the scheduler kept, oldest first, each exactly as submitted.
    std::vector<std::string> Documents() const;

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
};

}  // namespace qrvn::testing
