/*
 * Creates and removes system accounts from a root shell and runs commands as them through runuser.
 * The constructor first deletes any user with the same name, then calls useradd. The destructor
 * runs userdel only when useradd succeeded. Run, Shell and CommandLine all prefix the command with
 * "runuser -u name --".
 */
#include "tests/package/system_users.h"

#include <chrono>

namespace qrvn::testing {

namespace {

using namespace std::chrono_literals;

const std::filesystem::path Runuser = "/usr/sbin/runuser";

}  // namespace

ProcessResult RootShell(const std::string& commandLine, const std::string& input) {
    // Runs from the root folder with a ten-minute limit.
    return RunProcess("/bin/sh", {"-c", commandLine}, "/", input, 10min);
}

SystemUser::SystemUser(std::string name, const std::string& group) : name_(std::move(name)) {
    // Output is discarded and the result ignored, since there is normally no user to remove.
    RootShell("userdel " + name_ + " 2>/dev/null");
    const std::string groups = group.empty() ? "" : " --groups " + group;
    const ProcessResult added =
        RootShell("useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin" + groups + " " + name_);
    created_ = added.exitCode == 0;
}

SystemUser::~SystemUser() {
    if (created_) RootShell("userdel " + name_);
}

ProcessResult SystemUser::Run(const std::vector<std::string>& command, const std::string& input) const {
    std::vector<std::string> words = {"-u", name_, "--"};
    words.insert(words.end(), command.begin(), command.end());
    return RunProcess(Runuser, words, "/", input, 5min);
}

ProcessResult SystemUser::Shell(const std::string& commandLine) const { return Run({"/bin/sh", "-c", commandLine}); }

std::string SystemUser::CommandLine(const std::string& commandLine) const {
    return Runuser.string() + " -u " + name_ + " -- " + commandLine;
}

}  // namespace qrvn::testing
