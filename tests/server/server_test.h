#pragma once
// A zip code table of the server store in a schema of its own on the test run's cluster
// (tests/support/pg_cluster.h), with the superuser's hand on the cluster beside it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/support/pg_cluster.h"

namespace qrvn::testing {

// The message of the StoreError that operation throws with its cause after it, as a
// program shows it (StoreError::Described); "no failure" when it throws none.
std::string DescribedFailureOf(const std::function<void()>& operation);

class ServerTest : public ::testing::Test {
public:
    static constexpr TableHandle kHandle = 1;

protected:
    // Skips (fails in CI) without a cluster.
    void SetUp() override;
    void TearDown() override { CloseAll(); }

    // The zip code table made from rows (see MakeZipDatabase) with the generator's indexes.
    void MakeTable(const std::vector<std::string>& rows);
    // Opens the zip code table under kHandle.
    void Open();
    // Runs sql on the cluster as its superuser, with every "{s}" in it the schema's name
    // and "{t}" the table's qualified name; the first value of its result.
    std::string Admin(const std::string& sql) const;
    // From now on the store reaches the server as user (a role made by MakeRole).
    void UseRole(const std::string& user);
    // A role that may log in, unique to this test; grants (SQL, with "{r}" the role's
    // name, "{s}" and "{t}" as for Admin) are given to it. Its name.
    std::string MakeRole(const std::string& kind, const std::string& grants = "");
    // From now on the store reaches the server through setting.
    void UseSetting(const std::string& setting);
    // Where the cluster is.
    const ClusterAddress& Cluster() const { return cluster_; }
    const ScratchSchema& Schema() const { return *schema_; }

private:
    std::string Filled(std::string sql, const std::string& role = "") const;

    ClusterAddress cluster_;
    std::unique_ptr<ScratchSchema> schema_;
};

}  // namespace qrvn::testing
