/*
 * Supplies the server test fixture: SetUp finds this run's cluster and makes a scratch schema,
 * which Filled uses to replace the {t}, {s} and {r} marks in SQL. Admin and MakeRole run that
 * filled SQL on the cluster. UseRole and UseSetting point the store at the server through
 * QRVN_DATABASE, so they must follow a successful SetUp.
 */
#include "tests/server/server_test.h"

#include <cstdlib>

#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {

// Only StoreError is turned into text; any other exception still escapes to the test.
std::string DescribedFailureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const StoreError& error) {
        return error.Described();
    }
    return "no failure";
}

void ServerTest::SetUp() {
    const std::optional<RunCluster> cluster = ThisRunsCluster();
    const std::string reason = !cluster ? "QRVN_TEST_CLUSTER names no test cluster" : cluster->unavailable;
    // In CI a missing cluster fails the test; elsewhere the test is skipped.
    if (!cluster || !cluster->address) {
        if (InCi()) FAIL() << "no test cluster: " << reason;
        GTEST_SKIP() << "no test cluster: " << reason;
    }
    cluster_ = *cluster->address;
    schema_ = std::make_unique<ScratchSchema>(cluster_);
}

void ServerTest::MakeTable(const std::vector<std::string>& rows) { MakeZipDatabase(DatabaseFileName, rows); }

void ServerTest::Open() { OpenTable(DatabaseFileName, ZipTableName, kHandle, ZipTableDescriptor()); }

std::string ServerTest::Filled(std::string sql, const std::string& role) const {
    const std::pair<std::string, std::string> fills[] = {
        {"{t}", schema_->Name() + ".\"" + ZipTableName + "\""}, {"{s}", schema_->Name()}, {"{r}", role}};
    for (const auto& [mark, value] : fills) {
        // The search resumes past the inserted value, so a value that itself contains a mark is
        // not filled again.
        for (std::size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + value.size())) {
            sql.replace(at, mark.size(), value);
        }
    }
    return sql;
}

std::string ServerTest::Admin(const std::string& sql) const { return RunSql(cluster_, Filled(sql)); }

void ServerTest::UseRole(const std::string& user) { UseSetting(schema_->Setting(user)); }

void ServerTest::UseSetting(const std::string& setting) { ::setenv("QRVN_DATABASE", setting.c_str(), 1); }

std::string ServerTest::MakeRole(const std::string& kind, const std::string& grants) {
    // The role's name carries the schema's, so roles of different tests on one cluster differ.
    const std::string role = kind + "_" + schema_->Name();
    RunSql(cluster_, Filled("CREATE ROLE {r} LOGIN; " + grants, role));
    return role;
}

}  // namespace qrvn::testing
