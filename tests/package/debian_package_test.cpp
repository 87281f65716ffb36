// The Debian package, built with cpack and installed into this very system, then run
// from the PATH as root and as another member of the group quorvane, and purged.
//
// It changes the machine, so it runs only as root with QRVN_PACKAGE_TEST=1 (as
// scripts/test.sh sets it for root, e.g. in CI); otherwise it is skipped. Runs of it
// take turns (a lock file), and wait for other users of the package database. A
// package left over from an interrupted run is purged first, and the group quorvane is
// removed again when this test created it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "tests/package/source_rows.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path Programs = "/usr/lib/quorvane";

bool Enabled() {
    const char* wanted = std::getenv("QRVN_PACKAGE_TEST");
    return geteuid() == 0 && wanted != nullptr && std::string(wanted) == "1";
}

// A command line run by the shell from the root folder, with the system's PATH.
ProcessResult Shell(const std::string& commandLine, const std::string& input = "") {
    return RunProcess("/bin/sh", {"-c", commandLine}, "/", input, 5min);
}

// apt-get waits while another program holds the package database.
const std::string Apt = "apt-get -y -q -o DPkg::Lock::Timeout=600 ";

void Purge() {
    const ProcessResult purged = Shell("if dpkg-query -W quorvane >/dev/null 2>&1; then " + Apt + "purge quorvane; fi");
    ASSERT_EQ(purged.exitCode, 0) << purged.out << purged.err;
}

// Holds the lock that lets one run of this test at a time change the system.
class TurnLock {
public:
    TurnLock() : fd_(open((fs::temp_directory_path() / "qrvn-package-test.lock").c_str(), O_RDWR | O_CREAT, 0600)) {
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~TurnLock() {
        if (fd_ >= 0) close(fd_);
    }
    TurnLock(const TurnLock&) = delete;
    TurnLock& operator=(const TurnLock&) = delete;

private:
    int fd_;
};

class DebianPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Enabled()) GTEST_SKIP() << "installs into the system: needs root and QRVN_PACKAGE_TEST=1";
        turn_ = std::make_unique<TurnLock>();
        groupExisted_ = getgrnam("quorvane") != nullptr;
        Purge();
    }
    void TearDown() override {
        if (!Enabled()) return;
        Purge();
        if (!groupExisted_) Shell("groupdel quorvane");
    }

    // Builds the package from the build folder; its path.
    fs::path BuildPackage() {
        const ProcessResult built =
            RunProcess(QRVN_CPACK_COMMAND, {"-G", "DEB", "-B", packages.Path().string()}, QRVN_BUILD_DIR, "", 10min);
        EXPECT_EQ(built.exitCode, 0) << built.out << built.err;
        for (const auto& entry : fs::directory_iterator(packages.Path())) {
            if (entry.path().extension() == ".deb") return entry.path();
        }
        ADD_FAILURE() << "no .deb in " << built.out;
        return {};
    }

    ScratchDir packages;

private:
    std::unique_ptr<TurnLock> turn_;
    bool groupExisted_ = false;
};

std::string Field(const fs::path& package, const std::string& name) {
    return RunProcess("/usr/bin/dpkg-deb", {"--field", package.string(), name}, "/").out;
}

TEST_F(DebianPackageTest, InstallsRunsFromThePathAndPurgesCleanly) {
    const fs::path package = BuildPackage();
    ASSERT_FALSE(package.empty());
    EXPECT_NE(Field(package, "Depends").find("libncursesw6"), std::string::npos) << Field(package, "Depends");
    EXPECT_NE(Field(package, "Recommends").find("cups-client"), std::string::npos);

    const std::string install = Apt + "install --no-install-recommends --reinstall " + package.string();
    ProcessResult installed = Shell(install);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    const struct group* shared = getgrnam("quorvane");
    ASSERT_NE(shared, nullptr);
    struct stat folder {};
    ASSERT_EQ(stat(Programs.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_gid, shared->gr_gid);
    EXPECT_EQ(folder.st_mode & 07777, 02775u);

    const ProcessResult built = Shell("qrvngen", "YES\n");
    EXPECT_EQ(built.exitCode, 0) << built.err;
    struct stat database {};
    ASSERT_EQ(stat((Programs / "QRVN.DBZ").c_str(), &database), 0);
    EXPECT_EQ(database.st_gid, shared->gr_gid);
    EXPECT_NE(database.st_mode & S_IWGRP, 0u);
    ExpectQrvsListing(Shell("qrvs Athens, MI"), "ATHENS", "MI");

    // Another member of the group reads the database that root built, and rebuilds it.
    const std::string member = "setpriv --reuid=nobody --regid=nogroup --groups=" +
                               std::to_string(shared->gr_gid) + " ";
    ExpectQrvsListing(Shell(member + "qrvs Athens, MI"), "ATHENS", "MI");
    EXPECT_EQ(Shell(member + "qrvngen", "YES\n").exitCode, 0);
    ExpectQrvsListing(Shell("qrvs Athens, MI"), "ATHENS", "MI");

    // Installing again keeps the database.
    installed = Shell(install);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    ExpectQrvsListing(Shell("qrvs Athens, MI"), "ATHENS", "MI");

    Purge();
    EXPECT_FALSE(fs::exists(Programs));
    EXPECT_FALSE(fs::exists(fs::symlink_status("/usr/bin/qrvs")));
    EXPECT_NE(Shell("dpkg-statoverride --list " + Programs.string()).exitCode, 0);
}

}  // namespace
}  // namespace qrvn::testing
