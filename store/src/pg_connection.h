#pragma once
// One connection of a program to a database server, shared by every table the program
// has open there: the server store's counterpart of a store file (sqlite_file.h).
//
// The setting that names the server is a libpq connection string or URI; libpq fills in
// what it leaves out from its environment variables and service file, and finds the
// password in its usual places (~/.pgpass, PGPASSFILE, the service file). A setting that
// holds a password itself is refused, so that a password is never in a settings file, an
// environment or a command line.
//
// The connection's own settings, whatever the server's defaults: names travel as
// single-byte LATIN1; every commit is synced before it returns (synchronous_commit on);
// a statement waits up to kLockWait (lock_wait.h) for another session's lock
// (lock_timeout); a statement that row-level security would bind fails ("Bad file mode")
// instead of running a policy or hiding a row (row_security off), even where it was
// turned on after the table was checked (pg_found_table.h). The
// schema is the connection's current schema when it is made; every table is named with
// it, so that what else the search path holds never changes which table a statement
// reaches. The search path is then pinned to pg_catalog, that schema and the session's
// temporary schema, in that order, and the store's statements name the schema of every
// operator and function they use (OPERATOR(pg_catalog.=), pg_catalog.count): whatever
// the search path the server, the database or the role were given, and whatever the
// owner of a table creates in its schema, no operator or function but the system's runs
// in a statement of the store. All of this is one statement, the session's first, which
// also looks at the store's tables in the schema (pg_found_table.h, SessionQuery), so
// that the open that usually follows asks the server nothing more about them.
//
// Reads and writes: the session's transactions are READ ONLY by default, so that a
// statement that reads (outside a snapshot, each in a transaction of its own) can write
// nothing, whatever it might come to run; each write runs in a READ WRITE transaction of
// its own (BeginWrite), unless the session was kept from writing (its setting made its
// transactions read only, or the server is a standby): then its writes are refused with
// "Bad file mode" as before.
//
// Transactions: outside of them every statement commits on its own when it returns.
// Freshness: every operation must see what other programs committed before it began, and
// only the server can tell what that is; so each operation that reads queries the server
// and Generation() changes with every one, except while a snapshot is held
// (HoldSnapshot()): then one REPEATABLE READ transaction serves every read, records read
// stay current and Generation() stays the same, until this program writes. A write ends
// the snapshot's transaction first, so no write starts from an old snapshot. A program
// that only reads begins that transaction with its in-use mark, in one message, and
// ends it with the mark's release, in one message.
//
// Batches (store.h, WriteBatch): BeginBatch waits for the schema's batch key (one
// batch at a time, as a store file's write lock makes it) and opens a REPEATABLE READ
// transaction that every read and write joins until CommitBatch or RollBackBatch; a
// failure inside it rolls it back, and every later write and CommitBatch fail with "Bad
// file mode" until it ends. Statements that take a
// strong lock (WithShortLockWaits) give "Bad file mode" during a batch. A connection
// that goes with a batch open is closed, and the server rolls the batch back.
//
// Bulk groups (pg_bulk_copy.h) run in a transaction of their own; any other operation
// ends the group first, durably.
//
// In use: a connection with a table open holds a shared advisory lock on a key of its
// own (MarkInUse): the schema's oid and a number chosen at random, taken without waiting.
// DeleteDatabase locks the tables themselves (ACCESS EXCLUSIVE, which needs rights on
// them, and waits for every session reading or writing them) and then refuses while a
// session of a role with a right on them holds a key of the schema (OpenElsewhere). Any
// role may take any advisory key, so no lock of the store waits for one, and a key held
// by a role granted nothing on the tables counts for nothing: such a role can neither
// hold the programs up nor keep a rebuild out. What it cannot prevent: a program that
// opens a table in the moment between DeleteDatabase's look at the keys and the drop's
// commit finds the table gone at its next statement ("Database needs repair").
//
// A connection belongs to the process that made it: a child process (fork) never uses
// or ends one it inherited, it makes its own.
//
// Sessions lost: a connection that breaks (libpq finds it bad, or the server ends the
// session: a restart, a failover, an administrator; pg_error.h, EndsSession) is made
// again from the same setting (Reconnect), so a setting that names several hosts with
// target_session_attrs (libpq's, passed through unchanged) reaches whichever of them
// serves now, a promoted standby included. The new session gets everything the store
// relies on in a session: the settings above, the schema (the same name, or "Bad file
// name or number"), the in-use mark, every session key taken with TakeKeyAgainstPeers
// and not released, and the checks of OnNewSession (each open table checks that it is
// still the table it opened, as at the open); statements prepared on the old session
// are prepared again when next run. Connecting is tried for up to 10 seconds, pausing
// 0.1 seconds and twice as long each time after (at most 2 s), so that a server's
// restart is ridden out; then the last failure is reported, libpq's message its cause.
// What is done again on the new session:
//   - an operation that reads (Reading): once, at once, unless a batch or a bulk group
//     was open (their loss is reported);
//   - a write (Written, WithShortLockWaits) whose connection broke before its COMMIT
//     was sent: once. A write whose COMMIT was sent and whose answer never came may have
//     been committed or not: never taken as done, never sent again; it gives "Bad file
//     mode" with the cause that the edit may not have been stored (CommitUnknownCause).
//     The connection is first made again when the server ended the session while it was
//     idle, so that a write after a restart never finds the old session first.
// A lost connection that nothing does again (a batch, a bulk group) gives "Bad file name
// or number" as before. A write a standby refuses (25006 while the server is in
// recovery) gives "Bad file mode" with the cause "the server is read-only (a standby)".
//
// Failures: the server's errors give the store's messages as pg_error.h lists them,
// with the server's own message as the cause (or the store's where it tells more: a lock
// not granted within kLockWait); a connection that cannot be made or is lost gives "Bad
// file name or number" with libpq's message as the cause, a setting libpq cannot read
// the same with libpq's reason (no piece of the setting but its keywords), a setting
// that holds a password the same with "a password in the setting is refused: use
// ~/.pgpass"; a result that does not
// hold what its statement asks for, "Database needs repair" (pg_result.h). After a
// failure inside a transaction the transaction is rolled back, so the next operation
// starts clean.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lock_wait.h"
#include "pg_error.h"
#include "pg_result.h"
#include "store/store_error.h"

namespace qrvn::pg {

class BulkCopy;

class Connection {
public:
    // The program's connection for setting: the one its open tables share, or one left
    // by DatabaseExists or DeleteDatabase, or a new one.
    static std::shared_ptr<Connection> For(const std::string& setting);
    // Keeps connection for the next For(setting) of this program, which then needs no new
    // connection.
    static void KeepSpare(const std::string& setting, std::shared_ptr<Connection> connection);
    // Takes connection back from a table that closes: when no other table holds it, it
    // gives up its in-use lock and its snapshot and is kept as the spare, so that opening
    // again (the reindex reopens its table, the generator reopens to build the indexes)
    // needs no new connection. A connection that fails meanwhile is dropped.
    static void Release(const std::string& setting, std::shared_ptr<Connection> connection) noexcept;
    // Whether this program has a table open on a connection for setting.
    static bool HasOpenTables(const std::string& setting);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    PGconn* Raw() const { return connection_; }
    // The oid of the schema the tables are in, and a name qualified by that schema, quoted.
    std::uint32_t SchemaOid() const { return schemaOid_; }
    std::string Qualified(std::string_view name) const;
    // name quoted as an identifier.
    std::string Quoted(std::string_view name) const;
    // text quoted as a literal, for the statements that take no parameters (COMMENT).
    std::string Literal(std::string_view text) const;

    // Runs sql with params, whose rows hold columns; on a failure the store's error (see
    // above).
    Result Run(std::string_view sql, const Params& params = {}, const Columns& columns = {});
    // Runs sql as Run does the first time this connection runs name, prepared under name
    // the second time and by that name afterwards: a statement run often is parsed and
    // planned once, and a program that runs it once (a search) spends no round trip on
    // preparing it.
    Result RunPrepared(const char* name, const char* sql, const Params& params, const Columns& columns);
    // Runs sql, which takes no parameters and may be several statements.
    void Execute(const char* sql);
    // Checks a result that libpq gave for a statement of this connection: the result when
    // it succeeded and its rows hold columns (Result::Expect), the store's error otherwise.
    Result Check(PGresult* result, const Columns& columns = {});
    // A name for a statement prepared on this connection, unique to it.
    std::string NextStatementName();

    // Call before every operation that reads.
    void BeforeRead();
    // Runs read, an operation that only reads (BeforeRead included), and once more on a
    // new session, after BeforeRead, when the connection was lost and neither a batch nor
    // a bulk group was open (see Sessions lost above).
    template <typename Read>
    auto Reading(Read read) -> decltype(read()) {
        const bool again = group_ == nullptr && (transaction_ == Transaction::None || SnapshotTransactionOpen());
        try {
            return read();
        } catch (const ConnectionLost&) {
            if (!again) throw;
        }
        Reconnect();
        BeforeRead();
        return read();
    }
    // Runs write, which changes the database, in a transaction of its own that may write
    // (see Reads and writes, and Transactions above), sent with first (statements, each
    // after a "; ") as it begins; on a new session once more when the connection broke
    // before the COMMIT was sent (see Sessions lost above).
    template <typename Write>
    auto Written(Write write, const std::string& first = "") {
        if (transaction_ == Transaction::FailedBatch) throw StoreError(StoreCode::BadFileMode);
        ++generation_;
        // In a batch the write joins the transaction that BeginBatch began.
        if (transaction_ == Transaction::Batch) {
            if (!first.empty()) Execute(first.substr(2).c_str());
            return write();
        }
        EndTransaction();
        ReconnectIfEnded();
        for (bool again = true;; again = false) {
            try {
                Execute((beginWrite_ + first).c_str());
                auto written = write();
                Commit("COMMIT");
                return written;
            } catch (const ConnectionLost&) {
                if (!again) throw;
            }
            Reconnect();
        }
    }
    // The statement that begins a transaction that writes.
    const std::string& BeginWrite() const { return beginWrite_; }
    // Runs body, statements that take a strong lock on a table (DDL), in a transaction of
    // its own whose lock waits give up after 100 ms, tried again until kLockWait has
    // passed: a statement waiting for a strong lock holds up every later statement on
    // its table, so it must never wait long at a time. The second form sends the
    // transaction with its statements (sql) in one message.
    template <typename Body>
    void WithShortLockWaits(Body body);
    void WithShortLockWaits(const std::string& sql);
    void HoldSnapshot() { holdSnapshot_ = true; }
    void BeginBatch();
    void CommitBatch();
    void RollBackBatch() noexcept;
    std::uint64_t Generation() const { return generation_; }
    bool HoldsSnapshot() const { return holdSnapshot_; }

    // Bulk groups: group becomes the open group, which any other operation ends first
    // (durably; another group's opening ends it as a full one ends, pg_bulk_copy.h);
    // GroupEnded says that it ended by itself.
    void OpenGroup(BulkCopy& group);
    void GroupEnded(const BulkCopy& group);
    // Ends the open group durably, and the snapshot's transaction.
    void EndTransaction();

    // Holds the shared advisory lock of a key of this connection's own (see In use above),
    // once; with beginSnapshot (a program that only reads, which usually holds a snapshot
    // next) the snapshot's transaction begins in the same message, and the first read under
    // HoldSnapshot takes it, while any other operation ends it first.
    void MarkInUse(bool beginSnapshot);
    // Another session of a role with a right on any of the tables (their oids, as an
    // array of the server's: "{16384,16390}") that holds a key of the schema, if any:
    // `role "clerk" (server process 1234)`.
    std::optional<std::string> OpenElsewhere(const std::string& tableOids);
    // Another session holding a lock on any of the tables, if any, named the same way.
    std::optional<std::string> LockedElsewhere(const std::string& tableOids);
    // Whether the last failure was a lock not granted in time.
    bool LockNotGranted() const;
    // Takes the session-level advisory lock key, which stands for one program at a time
    // doing what the key is for (a build, a batch). Waits only for a session of a role
    // with right (a table privilege, "UPDATE") on a table of the schema: any role may take
    // any advisory key, so a key held by a role without it keeps no one out, and this
    // session goes on without holding it. A peer holding it for kLockWait gives
    // "Database in use by another program", naming it. A new session takes it again
    // (Reconnect) until ReleaseKey.
    void TakeKeyAgainstPeers(std::int64_t key, const char* right);
    // Gives up key (releasing a key not held is harmless).
    void ReleaseKey(std::int64_t key);
    // Runs check on every new session that replaces this one (Reconnect), once its state
    // is back, until Forget(owner); a failure of check is the reconnection's.
    void OnNewSession(const void* owner, std::function<void()> check);
    void Forget(const void* owner);

    // The session's first statement's answer (pg_found_table.h, SessionQuery), whose look
    // at the store's tables begins at column `columns`: while no other statement has been
    // answered since (but the in-use mark), a program's open takes the table and its
    // indexes from it instead of asking again.
    struct FirstLook {
        Result result;
        int columns;
    };
    const FirstLook* Look() const;
    // Whether the schema holds a table of the store, as the fresh look tells; nothing
    // when the look is not fresh.
    std::optional<bool> LookedStoreTables() const;

private:
    // FailedBatch: a batch that a failure rolled back, not yet ended by its owner. Begun:
    // a snapshot's transaction begun with the in-use mark, not yet taken by a read.
    enum class Transaction { None, Begun, Snapshot, Batch, FailedBatch };
    // Whether the snapshot's read-only transaction is open (begun with the in-use mark, or
    // taken by a read under HoldSnapshot): what a COMMIT ends.
    bool SnapshotTransactionOpen() const {
        return transaction_ == Transaction::Begun || transaction_ == Transaction::Snapshot;
    }

    Connection(PGconn* connection, std::string setting);
    // A new session for setting: libpq's connection, or ConnectionLost with libpq's
    // message.
    static PGconn* OpenSession(const std::string& setting);
    // Gives the session its settings (see the connection's own settings above) and
    // finds its schema.
    void SetUpSession();
    // Replaces the session with a new one and gives it back its state, trying for up to
    // 10 seconds (see Sessions lost above).
    void Reconnect();
    // Replaces the session once with a new one and gives it back its state.
    void Resume();
    // Reconnects when the server ended the session while it was idle (nothing open):
    // such a session has nothing to read but the server's last words, or its end.
    void ReconnectIfEnded();
    // Sends sql, which ends by committing a transaction that wrote: a connection lost
    // before the answer gives "Bad file mode" with CommitUnknownCause (see Sessions lost).
    void Commit(const char* sql);
    // Whether the server is a standby (in recovery), asked of the session.
    bool InRecovery();
    // Ends a batch: no transaction, and the batch key (BatchKey) given up.
    void EndBatch() noexcept;
    // The advisory lock key that a batch holds, taken before its transaction begins so
    // that batches on one schema follow one another (session-level, held by at most one).
    std::int64_t BatchKey() const;
    // Rolls back the transaction the server has open, if any.
    void RollBack();
    // After a failure: abandons the open group and rolls back.
    void GiveUp();
    // Whether the server answers on this connection.
    bool Answers() const;
    // Runs attempt (which throws StoreError on a failure) until it succeeds, fails other
    // than for a lock not granted in time, or kLockWait has passed.
    template <typename Attempt>
    void RetriedWhileLocked(Attempt attempt);

    // The statements that begin a transaction of short lock waits.
    std::string ShortLockWaits() const;
    static constexpr const char* kLockNotAvailable = "55P03";
    // The two halves of the in-use key, as the arguments of a call ("2200, 123").
    std::string MarkKeys() const;
    static std::shared_ptr<Connection> Connect(const std::string& setting);

    PGconn* connection_;
    std::string setting_;
    std::uint32_t schemaOid_ = 0;
    std::string schema_;
    int ownerProcess_;
    Transaction transaction_ = Transaction::None;
    BulkCopy* group_ = nullptr;
    std::uint64_t generation_ = 1;
    std::uint64_t statements_ = 0;
    bool holdSnapshot_ = false;
    bool inUse_ = false;
    std::uint32_t markKey_ = 0;
    std::string beginWrite_ = "BEGIN READ WRITE";
    std::map<std::string, bool> prepared_;  // the names RunPrepared ran: whether prepared
    std::string lastFailure_;  // the SQLSTATE of the last failure
    std::map<std::int64_t, const char*> keys_;  // the session keys held, each with its right
    std::map<const void*, std::function<void()>> newSessionChecks_;
    std::uint64_t answered_ = 0;  // how many statements the server answered
    std::optional<FirstLook> look_;
    std::uint64_t lookAt_ = 0;  // answered_ when look_ was fresh last
};

template <typename Attempt>
void Connection::RetriedWhileLocked(Attempt attempt) {
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    if (transaction_ == Transaction::Batch || transaction_ == Transaction::FailedBatch) {
        throw StoreError(StoreCode::BadFileMode);
    }
    EndTransaction();
    ReconnectIfEnded();
    // A connection broken before the COMMIT was sent: once more on a new session.
    for (bool reconnected = false;;) {
        ++generation_;
        lastFailure_.clear();
        try {
            attempt();
            return;
        } catch (const ConnectionLost&) {
            if (reconnected) throw;
            reconnected = true;
            Reconnect();
        } catch (const StoreError&) {
            RollBack();
            if (lastFailure_ != kLockNotAvailable || std::chrono::steady_clock::now() >= until) throw;
        }
    }
}

template <typename Body>
void Connection::WithShortLockWaits(Body body) {
    RetriedWhileLocked([&] {
        Execute(ShortLockWaits().c_str());
        body();
        Commit("COMMIT");
    });
}

}  // namespace qrvn::pg
