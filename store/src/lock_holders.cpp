#include "lock_holders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>


namespace qrvn {

namespace {

// A file as /proc/locks names it: "MAJOR:MINOR:INODE", the device numbers in hex.
std::string LockedFileName(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {};
    char name[64];
    std::snprintf(name, sizeof name, "%02x:%02x:%llu", major(status.st_dev), minor(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    return name;
}

// The processes holding (not waiting for) a lock at any of places, in the order the
// system lists the locks, each once.
std::vector<long> HoldersAt(const std::vector<LockPlace>& places) {
    std::vector<std::string> files;
    for (const LockPlace& place : places) files.push_back(LockedFileName(place.path));
    std::vector<long> holders;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        // "1: POSIX  ADVISORY  READ 4300 fe:00:1234 120 120" ("0 EOF" for a whole file); a
        // waiter has "->" after the number.
        std::istringstream fields(line);
        std::string number, kind, mode, access, file, first, last;
        long pid = 0;
        if (!(fields >> number >> kind) || kind == "->" || !(fields >> mode >> access >> pid >> file >> first >> last)) {
            continue;
        }
        if (pid <= 0 || pid == ::getpid()) continue;
        const std::int64_t from = std::stoll(first);
        const std::int64_t to = last == "EOF" ? INT64_MAX : std::stoll(last);
        for (std::size_t i = 0; i < places.size(); ++i) {
            const bool there = !files[i].empty() && files[i] == file && from <= places[i].last && to >= places[i].first;
            if (there && std::find(holders.begin(), holders.end(), pid) == holders.end()) holders.push_back(pid);
        }
    }
    return holders;
}

// "qrvn (process 4242, user clerk)", or as much of it as the system shows.
std::string Described(long pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/";
    std::string program;
    std::getline(std::ifstream(folder + "comm"), program);
    std::string user;
    std::ifstream status(folder + "status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) != 0) continue;
        uid_t uid = 0;
        if (!(std::istringstream(line.substr(4)) >> uid)) break;
        passwd entry {};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        user = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
                   ? found->pw_name
                   : std::to_string(uid);
        break;
    }
    std::string text = program.empty() ? "a program" : program;
    text += " (process " + std::to_string(pid);
    if (!user.empty()) text += ", user " + user;
    return text + ")";
}

}  // namespace

std::string LockedCause(const std::vector<LockPlace>& places) {
    try {
        std::string holders;
        for (const long pid : HoldersAt(places)) holders += (holders.empty() ? "" : ", ") + Described(pid);
        return "the table is locked by " + (holders.empty() ? std::string("another program") : holders);
    } catch (...) {
        return "the table is locked by another program";
    }
}

}  // namespace qrvn
