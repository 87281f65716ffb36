/*
 * Wraps SQLite's prepare, bind, step and column calls, handing each failure code with its
 * connection to Fail, and builds the quoted names and parameter lists that statement texts use. A
 * LazyStatement makes and prepares its statement only on its first Get.
 */
#include "sqlite_statement.h"

#include <sqlite3.h>

#include "sqlite_error.h"

namespace qrvn::sqlite {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // The length is passed, so sql needs no terminating NUL; the persistent flag tells SQLite the
    // statement is kept for reuse.
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement_, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT has SQLite copy the bytes, so text may change as soon as this returns.
    const int rc = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Fail(db_, rc);
}

void Statement::BindHeld(int index, std::string_view text) {
    const int rc = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK) Fail(db_, rc);
}

void Statement::Bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(statement_, index, value);
    if (rc != SQLITE_OK) Fail(db_, rc);
}

bool Statement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Reset before failing, so the statement lets go of its lock and can run again.
    sqlite3_reset(statement_);
    Fail(db_, rc);
}

void Statement::Reset() { sqlite3_reset(statement_); }

void Statement::Run() {
    StatementRun run(*this);
    Step();
}

std::string_view Statement::Text(int column) {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    if (text == nullptr) {
        // A null pointer means either an SQL NULL or a failed allocation; only the connection's
        // error code tells them apart.
        if (sqlite3_errcode(db_) == SQLITE_NOMEM) Fail(db_, SQLITE_NOMEM);
        return {};
    }
    // The length is read after the text, so it counts the bytes of the converted text.
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

std::int64_t Statement::Number(int column) { return sqlite3_column_int64(statement_, column); }

Statement& LazyStatement::Get() {
    // If preparing throws, statement_ stays empty and the next Get tries again.
    if (!statement_) statement_ = std::make_unique<Statement>(db_, sql_());
    return *statement_;
}

void Execute(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc);
}

void RollBackIfOpen(sqlite3* db) {
    // Zero means a transaction is open; ROLLBACK's result is ignored so that this cannot throw.
    if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::string QuotedName(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted.push_back(c);
        if (c == '"') quoted.push_back('"');
    }
    quoted.push_back('"');
    return quoted;
}

std::string NameList(const std::vector<std::string>& names, std::string_view suffix) {
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty()) list += ", ";
        list += QuotedName(name);
        list += suffix;
    }
    return list;
}

std::string ParameterList(std::size_t count) {
    std::string list;
    // For example, count 3 gives "?1, ?2, ?3", and count 0 gives the empty text.
    for (std::size_t i = 1; i <= count; ++i) list += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return list;
}

}  // namespace qrvn::sqlite
