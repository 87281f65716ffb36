#pragma once
// Small helpers for the store tests: the failure an operation reports, reading the
// current record, walking a table, and a zip code table open in a scratch folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/support.h"

#include "store/store.h"
#include "store/zip_table.h"

namespace qrvn::testing {

// The message of the StoreError that operation throws; "no failure" when it throws none.
std::string FailureOf(const std::function<void()>& operation);
// The same with its cause, as the programs print them: "MESSAGE: CAUSE", or the message
// alone when it has none.
std::string FailureAndCause(const std::function<void()>& operation);

// The child's ends of the two pipes between it and the parent.
struct ChildPipes {
    int in;
    int out;
    // Writes one byte to the parent.
    void Signal() const;
    // Waits for one byte from the parent.
    void AwaitSignal() const;
};

// Another program using the store: work runs in a forked child process. The child
// inherits the parent's memory, so it must be started before the parent opens a table.
// The child is killed if it is still running when the object goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<void(const ChildPipes&)>& work);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes one byte to the child.
    void Signal();
    // Waits until the child has written count more bytes; false when it stopped first.
    bool ReadBytes(std::size_t count);
    // Everything the child still writes, until it ends.
    std::string ReadRest();
    void Kill();
    // Waits for the child: true when it ended by returning from work.
    bool Wait();
    int Pid() const { return pid_; }

private:
    int pid_ = -1;
    int from_ = -1;
    int to_ = -1;
};

// Another program holding database's zip code table open, started before any table is
// open here: it opens the table and writes one byte; once signalled, it closes the table
// and writes one byte more.
std::unique_ptr<ChildProcess> StartHolder(const std::string& database);

// Runs work in a child process (started before any table is open) and returns what work returned; "child failed" when the
// child ended any other way.
std::string InChild(const std::function<std::string()>& work);

// text for a test's name: other than printable ASCII as \xNN, a run of one character
// longer than 8 as c*count.
std::string Visible(const std::string& text);

// Names a parameterised test after its case's name field.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& tested) const {
        return tested.param.name;
    }
};

// The program name as found on the PATH; empty when it is not there.
std::filesystem::path InstalledProgram(const std::string& name);

// Whether these tests run against the server store: the same tests run once against
// each kind of store, against the server when the test run's cluster is named
// (QRVN_TEST_CLUSTER, tests/support/pg_cluster.h).
bool OnServer();

// A fresh database of the kind of store under test: a file in a scratch folder, or on
// the server a schema of its own that QRVN_DATABASE names while the object lives (where
// the store uses no file name).
class ScratchDatabase {
public:
    ScratchDatabase();
    std::filesystem::path File() const { return folder_ / DatabaseFileName; }

private:
    ScratchDir folder_;
    std::unique_ptr<ScratchSchema> schema_;
};

// A scratch database; every table is closed at the end of the test.
class StoreTest : public ::testing::Test {
protected:
    void TearDown() override { CloseAll(); }
    std::filesystem::path File() const { return scratch_.File(); }

private:
    ScratchDatabase scratch_;
};

// A zip code database made from rows (see MakeZipDatabase), open under handle 1.
class ZipTableTest : public StoreTest {
protected:
    static constexpr TableHandle kHandle = 1;
    void Open(const std::vector<std::string>& rows, bool withIndexes = true);
};

// The current record of handle, as ReadRecord gives it.
ZipCodeRecord Current(TableHandle handle);
// The current record's zip code without its blank fill.
std::string CurrentZip(TableHandle handle);
// Every zip code in the current index's order, from MoveFirst to AtEnd.
std::vector<std::string> ZipsForward(TableHandle handle);
// Every zip code in reverse order, from MoveLast to AtBeginning.
std::vector<std::string> ZipsBackward(TableHandle handle);

}  // namespace qrvn::testing
