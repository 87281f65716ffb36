#include "pg_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "pg_bulk_copy.h"
#include "pg_error.h"
#include "pg_found_table.h"
#include "store/store_error.h"

namespace qrvn::pg {

namespace {

// The high half of the key that a batch of writes holds: "QRVT".
constexpr std::int64_t kBatchLockClass = 0x51525654;
// How many keys chosen at random a connection tries for its in-use mark.
constexpr int kMarkAttempts = 4;
// How long a lost connection is tried again (Reconnect): long enough for a server's
// restart or a standby's promotion, short enough that a server gone for good is said soon.
constexpr std::chrono::seconds kReconnectWait{10};
constexpr std::chrono::milliseconds kFirstPause{100};
constexpr std::chrono::milliseconds kLongestPause{2000};

struct Registered {
    std::weak_ptr<Connection> live;
    std::shared_ptr<Connection> spare;
};

// The connections of this program, by setting. Never destroyed: a program that ends with
// tables open gives their connections back as the store's table of handles goes, which
// may be after every other static object.
std::map<std::string, Registered>& Registry() {
    static auto* registry = new std::map<std::string, Registered>;
    return *registry;
}

// Refuses a setting that libpq cannot read, or that holds a password.
void CheckSetting(const std::string& setting) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(setting.c_str(), &error);
    const std::string cause = error != nullptr ? SettingParseCause(error) : "";
    PQfreemem(error);
    if (options == nullptr && error == nullptr) throw StoreError(StoreCode::InsufficientBuffers);
    if (options == nullptr) throw StoreError(StoreCode::BadFileNameOrNumber, "the setting cannot be read: " + cause);
    bool password = false;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (std::string_view(option->keyword) == "password" && option->val != nullptr && *option->val != '\0') {
            password = true;
        }
    }
    PQconninfoFree(options);
    if (password) {
        throw StoreError(StoreCode::BadFileNameOrNumber, "a password in the setting is refused: use ~/.pgpass");
    }
}

// A text libpq made, freed when it goes.
std::string TakeText(char* text) {
    if (text == nullptr) throw StoreError(StoreCode::InsufficientBuffers);
    std::string taken(text);
    PQfreemem(text);
    return taken;
}

}  // namespace

std::shared_ptr<Connection> Connection::Connect(const std::string& setting) {
    CheckSetting(setting);
    std::shared_ptr<Connection> connection(new Connection(OpenSession(setting), setting));
    connection->SetUpSession();
    return connection;
}

PGconn* Connection::OpenSession(const std::string& setting) {
    // Later keywords win over what the setting says, so the encoding is always ours.
    const char* const keywords[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
    const char* const values[] = {setting.c_str(), "LATIN1", "quorvane", nullptr};
    PGconn* raw = PQconnectdbParams(keywords, values, 1);
    if (raw == nullptr) throw StoreError(StoreCode::InsufficientBuffers);
    if (PQstatus(raw) != CONNECTION_OK) {
        const std::string cause = OneLine(PQerrorMessage(raw));
        PQfinish(raw);
        throw ConnectionLost(cause);
    }
    // The server's notices (a cascading drop, an identifier cut) are no one's business: a
    // program's screen is its own.
    PQsetNoticeProcessor(raw, [](void*, const char*) {}, nullptr);
    return raw;
}

namespace {

// The session's settings and schema (see SetUpSession): its schema's oid and name, and
// whether its transactions were read only before the store made them so, then the
// settings made.
constexpr int kSessionColumns = 8;
std::string SessionStatement() {
    return "SELECT n.oid, n.nspname, pg_catalog.current_setting('transaction_read_only'), "
           "pg_catalog.set_config('search_path', pg_catalog.concat('pg_catalog, ', pg_catalog.quote_ident(n.nspname), "
           "', pg_temp'), false) IS NULL AS search_path, "
           "pg_catalog.set_config('default_transaction_read_only', 'on', false) IS NULL AS read_only, "
           "pg_catalog.set_config('synchronous_commit', 'on', false) IS NULL AS synchronous_commit, "
           "pg_catalog.set_config('lock_timeout', '" +
           std::to_string(kLockWait.count()) +
           "s', false) IS NULL AS lock_timeout, "
           "pg_catalog.set_config('row_security', 'off', false) IS NULL AS row_security "
           "FROM pg_catalog.pg_namespace n WHERE n.nspname OPERATOR(pg_catalog.=) pg_catalog.current_schema()";
}

// Begins the transaction of a snapshot (HoldSnapshot).
constexpr const char* kBeginSnapshot = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";

}  // namespace

void Connection::SetUpSession() {
    // The schema is the first of the search path the setting gave; from then on the path
    // is pg_catalog, that schema, and the session's temporary schema last (named, so that
    // it is not searched first), so that no operator, function or type that a table's
    // owner creates is found before the system's. Transactions are read only unless a
    // write begins one (see Reads and writes above). The same statement looks at the
    // store's tables (SessionQuery), which the open that usually follows takes.
    static const std::string query = SessionQuery(SessionStatement());
    look_.reset();
    Result schema = Run(query, {}, SessionColumns(kSessionColumns));
    // No schema of the search path exists: there is nowhere to keep a table.
    if (schema.Rows() == 0) throw StoreError(StoreCode::BadFileNameOrNumber, "no schema of the search path exists");
    // A new session must find the tables where the statements made for the old one name them.
    if (!schema_.empty() && schema.Bytes(0, 1) != schema_) {
        throw StoreError(StoreCode::BadFileNameOrNumber, "the new session's schema is \"" +
                                                             std::string(schema.Bytes(0, 1)) + "\", not \"" + schema_ +
                                                             "\" where the tables were opened");
    }
    const std::string_view oid = schema.Bytes(0, 0);
    std::from_chars(oid.data(), oid.data() + oid.size(), schemaOid_);
    schema_ = schema.Bytes(0, 1);
    // A session that its setting or the server keeps from writing stays so.
    beginWrite_ = schema.Bytes(0, 2) == "on" ? "BEGIN" : "BEGIN READ WRITE";
    look_.emplace(FirstLook{std::move(schema), kSessionColumns});
    lookAt_ = answered_;
}

const Connection::FirstLook* Connection::Look() const {
    return look_ && lookAt_ == answered_ ? &*look_ : nullptr;
}

std::optional<bool> Connection::LookedStoreTables() const {
    const FirstLook* look = Look();
    if (look == nullptr) return std::nullopt;
    return SessionFoundTables(look->result, look->columns);
}

Connection::Connection(PGconn* connection, std::string setting)
    : connection_(connection), setting_(std::move(setting)), ownerProcess_(::getpid()) {}

void Connection::Reconnect() {
    const auto until = std::chrono::steady_clock::now() + kReconnectWait;
    for (auto pause = kFirstPause;; pause = std::min(2 * pause, kLongestPause)) {
        try {
            Resume();
            return;
        } catch (const ConnectionLost&) {
            if (std::chrono::steady_clock::now() + pause > until) throw;
        }
        std::this_thread::sleep_for(pause);
    }
}

void Connection::Resume() {
    PGconn* fresh = OpenSession(setting_);
    PQfinish(connection_);
    connection_ = fresh;
    // What the old session held is gone with it: a batch stays failed until its owner ends
    // it, a snapshot begins again with the next read.
    transaction_ = transaction_ == Transaction::Batch ? Transaction::FailedBatch : transaction_;
    if (SnapshotTransactionOpen()) transaction_ = Transaction::None;
    ++generation_;
    prepared_.clear();
    SetUpSession();
    if (inUse_) {
        inUse_ = false;
        MarkInUse(false);
    }
    for (const auto& [key, right] : keys_) TakeKeyAgainstPeers(key, right);
    for (const auto& [owner, check] : newSessionChecks_) check();
}

void Connection::ReconnectIfEnded() {
    if (PQstatus(connection_) == CONNECTION_OK) {
        pollfd heard{PQsocket(connection_), POLLIN, 0};
        if (::poll(&heard, 1, 0) == 0 || Answers()) return;
    }
    Reconnect();
}

void Connection::Commit(const char* sql) {
    try {
        Execute(sql);
    } catch (const ConnectionLost& lost) {
        throw StoreError(StoreCode::BadFileMode, CommitUnknownCause(lost.Cause()));
    }
}

bool Connection::InRecovery() {
    const Result recovery(PQexec(connection_, "SELECT pg_catalog.pg_is_in_recovery()"));
    return PQresultStatus(recovery.Get()) == PGRES_TUPLES_OK && recovery.Rows() == 1 &&
           recovery.ColumnCount() == 1 && recovery.Bytes(0, 0) == "t";
}

void Connection::OnNewSession(const void* owner, std::function<void()> check) {
    newSessionChecks_[owner] = std::move(check);
}

void Connection::Forget(const void* owner) { newSessionChecks_.erase(owner); }

Connection::~Connection() {
    // A child process that inherited the connection must not end the parent's session:
    // its own copy of the socket is pointed at /dev/null first, so that what PQfinish
    // sends to end the session goes nowhere and only this process's copy is closed.
    if (ownerProcess_ != ::getpid()) {
        const int socket = PQsocket(connection_);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0) return;
        if (socket >= 0) ::dup2(nowhere, socket);
        ::close(nowhere);
    }
    PQfinish(connection_);
}

std::shared_ptr<Connection> Connection::For(const std::string& setting) {
    Registered& registered = Registry()[setting];
    const auto ours = [](const std::shared_ptr<Connection>& connection) {
        return connection && connection->ownerProcess_ == ::getpid();
    };
    // A spare is live too; handing it out lets it close with the tables that take it. It
    // has waited idle, and the server may have ended its session meanwhile (restarted,
    // timed out): its next statement is one that is done again on a new session when it
    // finds the connection lost (Reading; an open marks its use so, OpenServerTable).
    if (ours(registered.spare)) return std::move(registered.spare);
    registered.spare.reset();
    if (std::shared_ptr<Connection> live = registered.live.lock(); ours(live)) return live;
    std::shared_ptr<Connection> connection = Connect(setting);
    registered.live = connection;
    return connection;
}

void Connection::KeepSpare(const std::string& setting, std::shared_ptr<Connection> connection) {
    Registered& registered = Registry()[setting];
    if (!connection->inUse_) registered.spare = std::move(connection);
}

void Connection::Release(const std::string& setting, std::shared_ptr<Connection> connection) noexcept {
    if (connection.use_count() != 1 || connection->ownerProcess_ != ::getpid()) return;
    try {
        // The snapshot's end and the in-use mark's, in one message.
        if (connection->group_ != nullptr) connection->group_->Finish();
        std::string end;
        if (connection->SnapshotTransactionOpen()) {
            end = "COMMIT; ";
            connection->transaction_ = Transaction::None;
        }
        if (connection->inUse_) end += "SELECT pg_catalog.pg_advisory_unlock_shared(" + connection->MarkKeys() + ")";
        if (!end.empty()) connection->Execute(end.c_str());
        connection->inUse_ = false;
        connection->holdSnapshot_ = false;
        // A group never finished leaves its transaction open: such a connection goes, and
        // the server rolls the group back.
        if (PQtransactionStatus(connection->connection_) != PQTRANS_IDLE) return;
        Registry()[setting].spare = std::move(connection);
    } catch (...) {
        // Not kept: the next open makes a new connection.
    }
}

bool Connection::Answers() const {
    PGresult* answer = PQexec(connection_, "");
    const bool answered = PQresultStatus(answer) == PGRES_EMPTY_QUERY;
    PQclear(answer);
    return answered;
}

bool Connection::HasOpenTables(const std::string& setting) {
    const auto found = Registry().find(setting);
    if (found == Registry().end()) return false;
    const std::shared_ptr<Connection> live = found->second.live.lock();
    return live && live->inUse_;
}

std::string Connection::Quoted(std::string_view name) const {
    return TakeText(PQescapeIdentifier(connection_, name.data(), name.size()));
}

std::string Connection::Qualified(std::string_view name) const { return Quoted(schema_) + "." + Quoted(name); }

std::string Connection::Literal(std::string_view text) const {
    return TakeText(PQescapeLiteral(connection_, text.data(), text.size()));
}

Result Connection::Check(PGresult* raw, const Columns& columns) {
    ++answered_;
    Result result(raw);
    const ExecStatusType status = raw != nullptr ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN) {
        try {
            result.Expect(columns);
        } catch (const StoreError&) {
            GiveUp();
            throw;
        }
        return result;
    }
    const char* state = raw != nullptr ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    lastFailure_ = state != nullptr ? state : "";
    const bool bad = PQstatus(connection_) == CONNECTION_BAD;
    std::string cause = CauseOfState(lastFailure_);
    // The server's own words for the failure, or libpq's for a connection lost.
    const char* said = raw != nullptr && !bad ? PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (cause.empty()) cause = OneLine(said != nullptr ? said : PQerrorMessage(connection_));
    GiveUp();
    if (bad || EndsSession(lastFailure_)) throw ConnectionLost(cause);
    if (ReadOnlyRefused(lastFailure_) && InRecovery()) cause = kStandbyCause;
    throw StoreError(CodeOfState(lastFailure_), cause);
}

void Connection::GiveUp() {
    // Whatever the failure left open is given up, so that the next operation starts clean.
    if (BulkCopy* group = group_) {
        group_ = nullptr;
        group->Abandon();
    }
    RollBack();
}

void Connection::RollBack() {
    const bool inBatch = transaction_ == Transaction::Batch || transaction_ == Transaction::FailedBatch;
    transaction_ = inBatch ? Transaction::FailedBatch : Transaction::None;
    if (PQstatus(connection_) == CONNECTION_OK && PQtransactionStatus(connection_) != PQTRANS_IDLE) {
        PQclear(PQexec(connection_, "ROLLBACK"));
    }
}

Result Connection::Run(std::string_view sql, const Params& params, const Columns& columns) {
    const std::string text(sql);
    return Check(PQexecParams(connection_, text.c_str(), params.Count(), nullptr, params.Values(), params.Lengths(),
                              params.Formats(), static_cast<int>(FormOf(columns))),
                 columns);
}

Result Connection::RunPrepared(const char* name, const char* sql, const Params& params, const Columns& columns) {
    const auto [run, first] = prepared_.try_emplace(name, false);
    if (first) return Run(sql, params, columns);
    if (!run->second) {
        Check(PQprepare(connection_, name, sql, 0, nullptr));
        run->second = true;
    }
    return Check(PQexecPrepared(connection_, name, params.Count(), params.Values(), params.Lengths(), params.Formats(),
                                static_cast<int>(FormOf(columns))),
                 columns);
}

void Connection::Execute(const char* sql) { Check(PQexec(connection_, sql)); }

void Connection::WithShortLockWaits(const std::string& sql) {
    const std::string transaction = ShortLockWaits() + "; " + sql + "; COMMIT";
    RetriedWhileLocked([&] { Commit(transaction.c_str()); });
}

std::string Connection::ShortLockWaits() const { return beginWrite_ + "; SET LOCAL lock_timeout = '100ms'"; }

std::string Connection::NextStatementName() { return "qrvn" + std::to_string(++statements_); }

void Connection::BeforeRead() {
    if (group_ != nullptr) EndTransaction();
    if (!holdSnapshot_ || transaction_ == Transaction::Batch || transaction_ == Transaction::FailedBatch) {
        if (transaction_ == Transaction::Begun) EndTransaction();
        ++generation_;
        return;
    }
    if (transaction_ == Transaction::Snapshot) return;
    if (transaction_ != Transaction::Begun) Execute(kBeginSnapshot);
    transaction_ = Transaction::Snapshot;
    ++generation_;
}

void Connection::EndTransaction() {
    // The group ends by committing, which tells this connection (GroupEnded).
    if (group_ != nullptr) group_->Finish();
    if (SnapshotTransactionOpen()) {
        transaction_ = Transaction::None;
        try {
            Execute("COMMIT");
        } catch (const ConnectionLost&) {
            // A snapshot only read: nothing of it is lost. The next statement finds the
            // connection broken and is done again on a new session.
        }
    }
}

void Connection::BeginBatch() {
    if (transaction_ == Transaction::Batch || transaction_ == Transaction::FailedBatch) {
        throw StoreError(StoreCode::BadFileMode);
    }
    EndTransaction();
    ++generation_;
    // One batch at a time on a schema, as in a store file: the key is taken before the
    // transaction begins, so that its snapshot follows every batch committed before.
    TakeKeyAgainstPeers(BatchKey(), "UPDATE");
    // REPEATABLE READ: a row another session changed since the batch read it is never
    // overwritten; the batch fails instead, and nothing of it is committed.
    try {
        Execute((beginWrite_ + " ISOLATION LEVEL REPEATABLE READ").c_str());
    } catch (...) {
        EndBatch();
        throw;
    }
    transaction_ = Transaction::Batch;
}

void Connection::EndBatch() noexcept {
    transaction_ = Transaction::None;
    keys_.erase(BatchKey());
    if (PQstatus(connection_) != CONNECTION_OK) return;
    const std::string key = std::to_string(BatchKey());
    PQclear(PQexec(connection_, ("SELECT pg_catalog.pg_advisory_unlock(" + key + ")").c_str()));
}

void Connection::CommitBatch() {
    if (transaction_ == Transaction::FailedBatch) {
        EndBatch();
        throw StoreError(StoreCode::BadFileMode);
    }
    if (transaction_ != Transaction::Batch) return;
    ++generation_;
    try {
        Commit("COMMIT");
    } catch (...) {
        EndBatch();
        throw;
    }
    EndBatch();
}

void Connection::RollBackBatch() noexcept {
    if (transaction_ != Transaction::Batch && transaction_ != Transaction::FailedBatch) return;
    ++generation_;
    RollBack();
    EndBatch();
}

void Connection::OpenGroup(BulkCopy& group) {
    if (group_ != nullptr) group_->EndForAnother();
    EndTransaction();
    group_ = &group;
}

void Connection::GroupEnded(const BulkCopy& group) {
    if (group_ == &group) group_ = nullptr;
}

std::int64_t Connection::BatchKey() const { return (kBatchLockClass << 32) | static_cast<std::int64_t>(schemaOid_); }

std::string Connection::MarkKeys() const {
    // The schema's oid as the int4 of the same bits, which pg_locks shows as the oid again.
    return std::to_string(static_cast<std::int32_t>(schemaOid_)) + ", " +
           std::to_string(static_cast<std::int32_t>(markKey_));
}

void Connection::MarkInUse(bool beginSnapshot) {
    static std::mt19937 keys{std::random_device{}()};
    // The mark changes nothing that the session's look shows.
    const bool lookFresh = Look() != nullptr;
    for (int attempt = 0; attempt < kMarkAttempts && !inUse_; ++attempt) {
        markKey_ = static_cast<std::uint32_t>(keys());
        const bool begin = beginSnapshot && attempt == 0 && transaction_ == Transaction::None;
        std::string mark = begin ? std::string(kBeginSnapshot) + "; " : std::string();
        mark += "SELECT pg_catalog.pg_try_advisory_lock_shared(" + MarkKeys() + ")";
        Result marked = Check(PQexec(connection_, mark.c_str()), {Column::Text});
        if (begin) transaction_ = Transaction::Begun;
        inUse_ = marked.Bytes(0, 0) == "t";
    }
    if (lookFresh) lookAt_ = answered_;
    // Only someone who held each key chosen before it was chosen: nothing an outsider can do.
    if (!inUse_) throw StoreError(StoreCode::BadFileMode, "every advisory lock key tried was held by another session");
}

namespace {

// The first session of a result of two columns, its role and its server process: `role
// "clerk" (server process 1234)`; nothing when there is none.
std::optional<std::string> FirstSession(const Result& sessions) {
    if (sessions.Rows() == 0) return std::nullopt;
    return "role \"" + std::string(sessions.Bytes(0, 0)) + "\" (server process " + std::string(sessions.Bytes(0, 1)) +
           ")";
}

// Other sessions of the same database, with their roles.
constexpr const char* kOtherSessions =
    "SELECT a.usename, l.pid FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a "
    "ON a.pid OPERATOR(pg_catalog.=) l.pid WHERE l.granted AND l.pid OPERATOR(pg_catalog.<>) pg_catalog.pg_backend_pid() "
    "AND a.datname OPERATOR(pg_catalog.=) pg_catalog.current_database() ";

}  // namespace

std::optional<std::string> Connection::OpenElsewhere(const std::string& tableOids) {
    return FirstSession(Run(std::string(kOtherSessions) +
                                "AND l.locktype OPERATOR(pg_catalog.=) 'advisory' "
                                "AND l.classid OPERATOR(pg_catalog.=) $1::pg_catalog.oid "
                                "AND l.objsubid OPERATOR(pg_catalog.=) 2 "
                                "AND EXISTS (SELECT FROM pg_catalog.unnest($2::pg_catalog.oid[]) t(oid) "
                                "WHERE pg_catalog.has_table_privilege(a.usesysid, t.oid, 'SELECT')) ORDER BY l.pid LIMIT 1",
                            Params().Text(std::to_string(schemaOid_)).Text(tableOids), {Column::Text, Column::Text}));
}

std::optional<std::string> Connection::LockedElsewhere(const std::string& tableOids) {
    return FirstSession(Run(std::string(kOtherSessions) +
                                "AND l.locktype OPERATOR(pg_catalog.=) 'relation' "
                                "AND l.relation OPERATOR(pg_catalog.=) ANY ($1::pg_catalog.oid[]) ORDER BY l.pid LIMIT 1",
                            Params().Text(tableOids), {Column::Text, Column::Text}));
}

void Connection::ReleaseKey(std::int64_t key) {
    keys_.erase(key);
    Run("SELECT pg_catalog.pg_advisory_unlock($1)", Params().Number(key));
}

bool Connection::LockNotGranted() const { return lastFailure_ == kLockNotAvailable; }

void Connection::TakeKeyAgainstPeers(std::int64_t key, const char* right) {
    // The key as pg_locks shows a bigint key: its high half, its low half, subid 1.
    constexpr const char* kTake =
        "SELECT pg_catalog.pg_try_advisory_lock($1::pg_catalog.int8), "
        "(SELECT 'role \"' OPERATOR(pg_catalog.||) a.usename OPERATOR(pg_catalog.||) '\" (server process ' "
        "OPERATOR(pg_catalog.||) l.pid OPERATOR(pg_catalog.||) ')' "
        "FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid OPERATOR(pg_catalog.=) l.pid "
        "WHERE l.locktype OPERATOR(pg_catalog.=) 'advisory' AND l.granted AND l.objsubid OPERATOR(pg_catalog.=) 1 "
        "AND l.pid OPERATOR(pg_catalog.<>) pg_catalog.pg_backend_pid() "
        "AND l.classid OPERATOR(pg_catalog.=) pg_catalog.oid($1::pg_catalog.int8 OPERATOR(pg_catalog.>>) 32) "
        "AND l.objid OPERATOR(pg_catalog.=) pg_catalog.oid($1::pg_catalog.int8 OPERATOR(pg_catalog.&) 4294967295) "
        "AND EXISTS (SELECT FROM pg_catalog.pg_class c WHERE c.relnamespace OPERATOR(pg_catalog.=) $2::pg_catalog.oid "
        "AND c.relkind OPERATOR(pg_catalog.=) 'r' AND pg_catalog.has_table_privilege(a.usesysid, c.oid, $3)) "
        "ORDER BY l.pid LIMIT 1)";
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        const Result taken = Run(kTake, Params().Number(key).Text(std::to_string(schemaOid_)).Text(right),
                                 {Column::Text, Column::Text});
        if (taken.Bytes(0, 0) == "t" || taken.IsNull(0, 1)) {
            keys_[key] = right;
            return;
        }
        if (std::chrono::steady_clock::now() >= until) {
            throw StoreError(StoreCode::InUse,
                             "a session of " + std::string(taken.Bytes(0, 1)) + " held it for 30 seconds");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace qrvn::pg
