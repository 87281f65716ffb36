#pragma once
// A prepared SQLite statement that reports failures as StoreError (sqlite_error.h).
// A statement that has stepped holds a read (or write) lock on the file until it is
// reset: run it inside a StatementRun, which resets it when the run goes out of scope.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qrvn::sqlite {

class Statement {
public:
    // Prepares sql (one statement) on db, for repeated use.
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds parameter index (from 1): text as it is, bytes and all, or a number.
    void Bind(int index, std::string_view text);
    void Bind(int index, std::int64_t value);
    // Binds text without a copy: it must stay as it is until the statement is reset.
    void BindHeld(int index, std::string_view text);

    // One step: true when a row is ready to read, false when the statement is done.
    bool Step();
    // Ends the run and lets go of the file's lock; the bindings stay.
    void Reset();
    // Steps a statement that gives no rows to its end, then resets it.
    void Run();

    // Column values of the ready row (columns from 0); a null reads as the empty text.
    std::string_view Text(int column);
    std::int64_t Number(int column);

    sqlite3* Connection() const { return db_; }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Resets the statement when it goes out of scope, however the run ends.
class StatementRun {
public:
    explicit StatementRun(Statement& statement) : statement_(statement) {}
    ~StatementRun() { statement_.Reset(); }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

private:
    Statement& statement_;
};

// A statement prepared when it is first used, its text made then too (by sql), so that
// opening costs neither preparing nor making the texts of statements never run.
class LazyStatement {
public:
    LazyStatement(sqlite3* db, std::function<std::string()> sql) : db_(db), sql_(std::move(sql)) {}
    LazyStatement(sqlite3* db, const char* sql) : LazyStatement(db, [sql] { return std::string(sql); }) {}
    Statement& Get();

private:
    sqlite3* db_;
    std::function<std::string()> sql_;
    std::unique_ptr<Statement> statement_;
};

// Runs sql (one or more statements without results) on db.
void Execute(sqlite3* db, const char* sql);
// Undoes the transaction open on db, if one is (a failure left it open); never throws.
void RollBackIfOpen(sqlite3* db);

// name as an SQL identifier: in double quotes, inner double quotes doubled.
std::string QuotedName(std::string_view name);
// The names as identifiers, each followed by suffix, separated by commas.
std::string NameList(const std::vector<std::string>& names, std::string_view suffix = "");
// "?1, ?2, ..., ?count".
std::string ParameterList(std::size_t count);

}  // namespace qrvn::sqlite
