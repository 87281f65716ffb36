#pragma once
// Users of this system made for a test with useradd and removed again with userdel,
// and programs run as them (runuser: their own uid, gid and groups). Needs root.

#include <string>
#include <vector>

#include "tests/support/support.h"

namespace qrvn::testing {

class SystemUser {
public:
    // Makes the user name (removing one left over by an interrupted run first), without
    // a home folder or a login shell; a member of group when group is not empty.
    // Created() tells whether useradd succeeded.
    SystemUser(std::string name, const std::string& group);
    ~SystemUser();
    SystemUser(const SystemUser&) = delete;
    SystemUser& operator=(const SystemUser&) = delete;

    bool Created() const { return created_; }
    const std::string& Name() const { return name_; }
    // command (a program on the PATH and its arguments) run as this user from the root
    // folder, with input on its standard input.
    ProcessResult Run(const std::vector<std::string>& command, const std::string& input = "") const;
    // A shell command line run as this user.
    ProcessResult Shell(const std::string& commandLine) const;
    // The command line that runs commandLine as this user, for a terminal (tmux).
    std::string CommandLine(const std::string& commandLine) const;

private:
    std::string name_;
    bool created_ = false;
};

// A command line run by the shell as root from the root folder, with the system's PATH.
ProcessResult RootShell(const std::string& commandLine, const std::string& input = "");

}  // namespace qrvn::testing
