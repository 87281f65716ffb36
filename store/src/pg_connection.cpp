#include "pg_connection.h"

#include <unistd.h>

#include <charconv>
#include <map>

#include "pg_bulk_copy.h"
#include "pg_error.h"
#include "store/store_error.h"

namespace qrvn::pg {

namespace {

// The high half of every advisory lock key of the store: "QRVN".
constexpr std::int64_t kLockClass = 0x5152564E;
// The high half of the key that a batch of writes holds: "QRVT".
constexpr std::int64_t kBatchLockClass = 0x51525654;

struct Registered {
    std::weak_ptr<Connection> live;
    std::shared_ptr<Connection> spare;
};

std::map<std::string, Registered>& Registry() {
    static std::map<std::string, Registered> registry;
    return registry;
}

// Refuses a setting that libpq cannot read, or that holds a password.
void CheckSetting(const std::string& setting) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(setting.c_str(), &error);
    PQfreemem(error);
    if (options == nullptr) throw StoreError(StoreCode::BadFileNameOrNumber);
    bool password = false;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (std::string_view(option->keyword) == "password" && option->val != nullptr && *option->val != '\0') {
            password = true;
        }
    }
    PQconninfoFree(options);
    if (password) throw StoreError(StoreCode::BadFileNameOrNumber);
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
    // Later keywords win over what the setting says, so the encoding is always ours.
    const char* const keywords[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
    const char* const values[] = {setting.c_str(), "LATIN1", "quorvane", nullptr};
    PGconn* raw = PQconnectdbParams(keywords, values, 1);
    if (raw == nullptr) throw StoreError(StoreCode::InsufficientBuffers);
    if (PQstatus(raw) != CONNECTION_OK) {
        PQfinish(raw);
        throw StoreError(StoreCode::BadFileNameOrNumber);
    }
    // The server's notices (a cascading drop, an identifier cut) are no one's business: a
    // program's screen is its own.
    PQsetNoticeProcessor(raw, [](void*, const char*) {}, nullptr);
    std::shared_ptr<Connection> connection(new Connection(raw, 0, {}));
    const Result schema = connection->Check(PQexec(
        raw,
        "SET synchronous_commit = on; SET lock_timeout = '30s'; "
        "SELECT n.oid, n.nspname FROM pg_catalog.pg_namespace n WHERE n.nspname = pg_catalog.current_schema()"));
    // No schema of the search path exists: there is nowhere to keep a table.
    if (schema.Rows() != 1) throw StoreError(StoreCode::BadFileNameOrNumber);
    const std::string_view oid = schema.Bytes(0, 0);
    std::from_chars(oid.data(), oid.data() + oid.size(), connection->schemaOid_);
    connection->schema_ = schema.Bytes(0, 1);
    return connection;
}

Connection::Connection(PGconn* connection, std::uint32_t schemaOid, std::string schema)
    : connection_(connection), schemaOid_(schemaOid), schema_(std::move(schema)), ownerProcess_(::getpid()) {}

Connection::~Connection() {
    // A child process that inherited the connection must not end the parent's session.
    if (ownerProcess_ == ::getpid()) PQfinish(connection_);
}

std::shared_ptr<Connection> Connection::For(const std::string& setting) {
    Registered& registered = Registry()[setting];
    const auto ours = [](const std::shared_ptr<Connection>& connection) {
        return connection && connection->ownerProcess_ == ::getpid();
    };
    // A spare is live too; handing it out lets it close with the tables that take it. It
    // has waited idle, and the server may have ended its session meanwhile (restarted,
    // timed out): it is asked first, with an empty statement, and goes if it cannot answer.
    if (ours(registered.spare) && registered.spare->Answers()) return std::move(registered.spare);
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
        connection->EndTransaction();
        if (connection->inUse_) {
            connection->Run("SELECT pg_catalog.pg_advisory_unlock_shared($1)", Params().Number(connection->InUseKey()));
            connection->inUse_ = false;
        }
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

Result Connection::Check(PGresult* raw) {
    Result result(raw);
    const ExecStatusType status = raw != nullptr ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN) return result;
    const char* state = raw != nullptr ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    lastFailure_ = state != nullptr ? state : "";
    const StoreCode code =
        PQstatus(connection_) == CONNECTION_BAD ? StoreCode::BadFileNameOrNumber : CodeOfState(lastFailure_);
    // Whatever the failure left open is given up, so that the next operation starts clean.
    if (BulkCopy* group = group_) {
        group_ = nullptr;
        group->Abandon();
    }
    RollBack();
    throw StoreError(code);
}

void Connection::RollBack() {
    const bool inBatch = transaction_ == Transaction::Batch || transaction_ == Transaction::FailedBatch;
    transaction_ = inBatch ? Transaction::FailedBatch : Transaction::None;
    if (PQstatus(connection_) == CONNECTION_OK && PQtransactionStatus(connection_) != PQTRANS_IDLE) {
        PQclear(PQexec(connection_, "ROLLBACK"));
    }
}

Result Connection::Run(std::string_view sql, const Params& params, Results results) {
    const std::string text(sql);
    return Check(PQexecParams(connection_, text.c_str(), params.Count(), nullptr, params.Values(), params.Lengths(),
                              params.Formats(), static_cast<int>(results)));
}

void Connection::Execute(const char* sql) { Check(PQexec(connection_, sql)); }

void Connection::WithShortLockWaits(const std::string& sql) {
    const std::string transaction = std::string(kShortLockWaits) + "; " + sql + "; COMMIT";
    RetriedWhileLocked([&] { Execute(transaction.c_str()); });
}

std::string Connection::NextStatementName() { return "qrvn" + std::to_string(++statements_); }

void Connection::BeforeRead() {
    if (group_ != nullptr) EndTransaction();
    if (!holdSnapshot_ || transaction_ == Transaction::Batch || transaction_ == Transaction::FailedBatch) {
        ++generation_;
        return;
    }
    if (transaction_ == Transaction::Snapshot) return;
    Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    transaction_ = Transaction::Snapshot;
    ++generation_;
}

void Connection::EndTransaction() {
    // The group ends by committing, which tells this connection (GroupEnded).
    if (group_ != nullptr) group_->Finish();
    if (transaction_ == Transaction::Snapshot) {
        transaction_ = Transaction::None;
        Execute("COMMIT");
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
    Run("SELECT pg_catalog.pg_advisory_lock($1)", Params().Number(BatchKey()));
    // REPEATABLE READ: a row another session changed since the batch read it is never
    // overwritten; the batch fails instead, and nothing of it is committed.
    try {
        Execute("BEGIN ISOLATION LEVEL REPEATABLE READ");
    } catch (...) {
        EndBatch();
        throw;
    }
    transaction_ = Transaction::Batch;
}

void Connection::EndBatch() noexcept {
    transaction_ = Transaction::None;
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
        Execute("COMMIT");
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
    EndTransaction();
    group_ = &group;
}

void Connection::GroupEnded(const BulkCopy& group) {
    if (group_ == &group) group_ = nullptr;
}

std::int64_t Connection::InUseKey() const { return (kLockClass << 32) | static_cast<std::int64_t>(schemaOid_); }

std::int64_t Connection::BatchKey() const { return (kBatchLockClass << 32) | static_cast<std::int64_t>(schemaOid_); }

void Connection::MarkInUse() {
    if (inUse_) return;
    Run("SELECT pg_catalog.pg_advisory_lock_shared($1)", Params().Number(InUseKey()));
    inUse_ = true;
}

}  // namespace qrvn::pg
