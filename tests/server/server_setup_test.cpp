// The README's recipe for a database server, run as written on clusters of the test's
// own: its marked blocks (readme_blocks.h), the SQL through psql as the cluster's
// superuser or as the administrator acting as the owner role, the shell in the
// administrator's shell; then the programs, installed with a settings file that names
// the server, used by the logins the recipe makes: the reader searches and may not
// write, the editor edits, and both keep their rights through a rebuild, an update and
// a backup restored on a new server.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/store_error.h"
#include "store/zip_table.h"
#include "tests/faults/shipped_files.h"
#include "tests/server/readme_blocks.h"
#include "tests/support/fixture.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The names the recipe gives: its database (and schema), the libpq options that make
// every session of the administrator's shell act as the owner role, and one login of
// each kind.
constexpr const char* kDatabase = "quorvane";
constexpr const char* kActAsOwner = "-c role=quorvane_owner";
constexpr const char* kAdministrator = "zipadmin";
constexpr const char* kEditor = "clerk";
constexpr const char* kReader = "frontdesk";

fs::path Readme() { return fs::path(QRVN_TEST_SOURCE_DIR) / "README.md"; }

std::string TextOf(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::trunc) << text;
    ::chmod(file.c_str(), 0644);
}

// Who runs something: a login of the cluster, acting as the owner role or as itself.
struct Login {
    std::string name;
    bool actsAsOwner = false;
};

const Login Superuser{ClusterSuperuser};
const Login Administrator{kAdministrator, true};
const Login Editor{kEditor};
const Login Reader{kReader};

// An installed tree of QRVS and QRVNGEN with the import files, whose layout file names a
// settings file, and a folder of links to the programs as the package's bin folder has
// them; the settings file names the cluster the tree is pointed at.
class Installation {
public:
    Installation() {
        fs::create_directories(Programs() / "state");
        CopyGenerator(Programs());
        CopyProgram("QRVS", Programs());
        WriteFile(Programs() / "quorvane.layout", "state=state\ndata=.\nsettings=quorvane.conf\n");
        fs::create_directory(Bin());
        fs::create_symlink(Programs() / "QRVNGEN", Bin() / "qrvngen");
        fs::create_symlink(Programs() / "QRVS", Bin() / "qrvs");
    }

    // The settings file names the server, as on each workstation.
    void PointAt(const ClusterAddress& cluster) {
        cluster_ = cluster;
        WriteFile(Programs() / "quorvane.conf", "database=host=" + cluster.folder.string() +
                                                    " port=" + std::to_string(cluster.port) + " dbname=" + kDatabase +
                                                    "\n");
    }

    // Runs program (a name found on the path: the links, then the server's programs) as
    // who, in libpq's environment for the cluster, in a work folder of the tree's own
    // (where the administrator's dump lies); the programs find the server in the
    // settings file alone.
    ProcessResult Run(const Login& who, const std::string& program, const std::vector<std::string>& args) const {
        std::vector<std::string> line = {"-u", "QRVN_DATABASE", "-u", "PGDATABASE", "-u", "PGOPTIONS",
                                         "PGHOST=" + cluster_.folder.string(), "PGPORT=" + std::to_string(cluster_.port),
                                         "PGUSER=" + who.name,
                                         "PATH=" + Bin().string() + ":" + ServerProgramFolder().string() + ":/usr/bin:/bin"};
        if (who.actsAsOwner) line.push_back(std::string("PGOPTIONS=") + kActAsOwner);
        line.push_back(program);
        line.insert(line.end(), args.begin(), args.end());
        return RunProcess("/usr/bin/env", line, work_.Path(), "", 300s);
    }

    // Runs a block of the README as who: SQL through psql (the superuser's in the
    // database postgres, as `sudo -u postgres psql` starts, the owner's in the recipe's
    // database), the shell through sh -e.
    ProcessResult RunBlock(const Login& who, const ReadmeBlock& block) const {
        const fs::path script = work_ / ("block." + block.language);
        WriteFile(script, block.text);
        if (block.language == "sql") {
            const std::string database = who.name == ClusterSuperuser ? "postgres" : kDatabase;
            return Run(who, "psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", database, "-f", script.string()});
        }
        return Run(who, "sh", {"-e", script.string()});
    }

private:
    fs::path Programs() const { return tree_ / "programs"; }
    fs::path Bin() const { return tree_ / "bin"; }

    ScratchDir tree_;
    ScratchDir work_;
    ClusterAddress cluster_;
};

// What qrvs prints for the search args as who, or its failure.
std::string Search(const Installation& installation, const Login& who, const std::vector<std::string>& args) {
    const ProcessResult run = installation.Run(who, "qrvs", args);
    return run.exitCode == 0 ? run.out : "qrvs failed (" + std::to_string(run.exitCode) + "): " + run.err;
}

// Adds row through the store as who, on the cluster: "no failure", or the store's
// message and cause.
std::string AddRow(const ClusterAddress& cluster, const Login& who, const std::string& row) {
    const std::string setting = cluster.Setting(who.name, "", kDatabase);
    ::setenv("QRVN_DATABASE", setting.c_str(), 1);
    std::string failure = "no failure";
    try {
        OpenTable(DatabaseFileName, ZipTableName, 1, ZipTableDescriptor());
        InsertRecord(1, RecordOf(row).Bytes());
    } catch (const StoreError& error) {
        failure = error.Described();
    }
    CloseAll();
    ::unsetenv("QRVN_DATABASE");
    return failure;
}

// The reader searches and may not write; the editor adds a row with zip code zip, which
// the reader then finds.
void ExpectEachRoleHasItsRights(const ClusterAddress& cluster, const Installation& installation,
                                const std::string& zip) {
    const std::string found = Search(installation, Reader, {"--zip", "49085"});
    EXPECT_NE(found.find("SAINT JOSEPH"), std::string::npos) << found;
    EXPECT_EQ(AddRow(cluster, Editor, zip + "|MI|ADDED BY THE EDITOR|269"), "no failure");
    const std::string refused = AddRow(cluster, Reader, zip + "|MI|ADDED BY THE READER|269");
    EXPECT_TRUE(refused.starts_with(StoreMessage::BadFileMode)) << refused;
    const std::string added = Search(installation, Reader, {"--zip", zip});
    EXPECT_NE(added.find("ADDED BY THE EDITOR"), std::string::npos) << added;
    EXPECT_EQ(added.find("ADDED BY THE READER"), std::string::npos) << added;
}

// Every table of the recipe's schema belongs to the owner role, none to a login.
std::string TableOwners(const ClusterAddress& cluster) {
    return HeldSession(cluster.Setting(ClusterSuperuser, "", kDatabase))
        .Run("SELECT string_agg(DISTINCT tableowner, ',') FROM pg_tables WHERE schemaname = 'quorvane'");
}

// A block of the recipe and who runs it.
struct Step {
    Login who;
    const ReadmeBlock* block;
};

class ServerSetUp : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto reason = ClusterUnavailable()) {
            if (InCi()) FAIL() << "no test cluster: " << *reason;
            GTEST_SKIP() << "no test cluster: " << *reason;
        }
    }
};

TEST_F(ServerSetUp, TheReadmesRecipeGivesEachRoleItsRightsThroughRebuildsUpdatesAndARestore) {
    const std::string readme = TextOf(Readme());
    EXPECT_NE(readme.find(std::string("PGOPTIONS='") + kActAsOwner + "'"), std::string::npos);
    EXPECT_NE(readme.find(std::string("database=host=db.example.org dbname=") + kDatabase), std::string::npos);
    const std::vector<ReadmeBlock> blocks = MarkedBlocks(Readme());
    const ReadmeBlock& superuserSetUp = BlockFor(blocks, "set-up", "superuser");
    const ReadmeBlock& ownerSetUp = BlockFor(blocks, "set-up", "owner");
    const ReadmeBlock& build = BlockFor(blocks, "build", "owner");
    const ReadmeBlock& backup = BlockFor(blocks, "backup", "owner");
    const ReadmeBlock& restore = BlockFor(blocks, "restore", "owner");

    TestCluster server;
    Installation installation;
    installation.PointAt(server.Address());
    for (const auto& [who, block] : std::vector<Step>{{Superuser, &superuserSetUp}, {Administrator, &ownerSetUp},
                                                      {Administrator, &build}}) {
        SCOPED_TRACE(block->step + " as " + block->who);
        const ProcessResult run = installation.RunBlock(who, *block);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    }
    EXPECT_EQ(TableOwners(server.Address()), "quorvane_owner");
    {
        SCOPED_TRACE("the first build");
        ExpectEachRoleHasItsRights(server.Address(), installation, "99901");
    }
    {
        SCOPED_TRACE("a rebuild");
        const ProcessResult rebuild = installation.RunBlock(Administrator, build);
        ASSERT_EQ(rebuild.exitCode, 0) << rebuild.out << rebuild.err;
        ExpectEachRoleHasItsRights(server.Address(), installation, "99902");
    }
    {
        SCOPED_TRACE("an update");
        const ProcessResult update = installation.Run(Administrator, "qrvngen", {"--update"});
        ASSERT_EQ(update.exitCode, 0) << update.out << update.err;
        ExpectEachRoleHasItsRights(server.Address(), installation, "99903");
    }
    EXPECT_EQ(TableOwners(server.Address()), "quorvane_owner");

    const std::vector<std::vector<std::string>> searches = {
        {"--zip", "49085"}, {"--zip", "99902"}, {"--zip", "99903"}, {"Athens,", "MI"}};
    std::vector<std::string> saved;
    for (const std::vector<std::string>& search : searches) saved.push_back(Search(installation, Reader, search));
    EXPECT_NE(saved.back().find("ATHENS"), std::string::npos) << saved.back();
    const ProcessResult dump = installation.RunBlock(Administrator, backup);
    ASSERT_EQ(dump.exitCode, 0) << dump.out << dump.err;

    TestCluster replacement;
    installation.PointAt(replacement.Address());
    for (const auto& [who, block] : std::vector<Step>{{Superuser, &superuserSetUp}, {Administrator, &restore}}) {
        SCOPED_TRACE(block->step + " as " + block->who + " on the new server");
        const ProcessResult run = installation.RunBlock(who, *block);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    }
    for (std::size_t i = 0; i < searches.size(); ++i) {
        SCOPED_TRACE(searches[i][0] + " " + searches[i][1] + " on the new server");
        EXPECT_EQ(Search(installation, Reader, searches[i]), saved[i]);
    }
    SCOPED_TRACE("the new server");
    ExpectEachRoleHasItsRights(replacement.Address(), installation, "99904");
    EXPECT_EQ(TableOwners(replacement.Address()), "quorvane_owner");
}

}  // namespace
}  // namespace qrvn::testing
