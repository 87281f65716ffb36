#pragma once
// Bulk inserts into one table on the server (BeginBulkInsert): rows sent by COPY in its
// binary form, kGroupRows rows to a group.
//
// Each group is one transaction: BEGIN, a lock that keeps other sessions' inserts out
// until the group commits (they wait, as for any brief lock) and the table's definition
// as it is, the table checked again (CheckTableUnchanged, pg_catalog.h), the group's row ids taken
// from the table's identity sequence as one block, then COPY of its rows. A group that is full is committed
// when the next row comes, without waiting for the server's sync (synchronous_commit
// off), and so is a group ended by the opening of another table's group on the
// connection (EndForAnother: a program filling two tables by turns); a group ended any
// other way (Finish: a close, or any other operation on the connection) is committed and
// synced, which puts every earlier group on disk as well.
// So a program killed during a build loses at most the rows of its open group, and a
// server that crashes during a build may lose the groups committed in its last moments
// (at most three times its wal_writer_delay), never part of a group and never a row
// once Finish has returned. The lock and the row ids need the rights to update the
// table and its sequence, which the table's owner has.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pg_connection.h"
#include "store/table_descriptor.h"
#include "table_shape.h"

namespace qrvn::pg {

class BulkCopy {
public:
    static constexpr std::size_t kGroupRows = 4096;

    // The rows of table, described by layout.
    BulkCopy(Connection& connection, const TableShape& table, const TableDescriptor& layout);
    ~BulkCopy();
    BulkCopy(const BulkCopy&) = delete;
    BulkCopy& operator=(const BulkCopy&) = delete;

    // Adds a record of values (one per described column); its row id.
    std::int64_t Insert(const std::vector<std::string>& values);
    // Ends the open group, if any, committed and synced.
    void Finish();
    // Ends the open group, if any, committed without waiting for the sync, as a full
    // group is: another table's group opens on the connection.
    void EndForAnother();
    // The open group failed and was rolled back: it is forgotten.
    void Abandon();

private:
    enum class State { None, Copying, Full };

    void BeginGroup();
    void AppendRow(std::int64_t rowid, const std::vector<std::string>& values);
    // Hands the buffered rows to libpq.
    void Send();
    void EndCopy();
    // Ends the open group, if any, committed; synced or not.
    void End(bool synced);
    void Commit(bool synced);
    [[noreturn]] void Fail();

    Connection& connection_;
    const TableShape& table_;
    const TableDescriptor& layout_;
    std::string copy_;          // the COPY statement
    std::string lockAndBegin_;  // the statements that begin a group
    std::string sequence_;      // the identity sequence of the row ids, once known
    State state_ = State::None;
    std::int64_t nextId_ = 0;  // the open group's row ids: the next, and the one past its last
    std::int64_t endId_ = 0;
    std::string buffer_;
};

}  // namespace qrvn::pg
