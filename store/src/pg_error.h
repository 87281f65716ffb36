#pragma once
// The server's failures as the store's (store_error.h): each error class the server
// reports (its SQLSTATE) gets the nearest message of the store.
//
//   the connection cannot be made or is lost (class 08, the server shut down 57P01 to
//   57P03), no schema to work in (3F000) ............................ "Bad file name or number"
//   a right refused (42501), a read-only server or transaction
//   (25006), a lock not granted in time (55P03), a deadlock or
//   serialization failure (40P01, 40001), a statement cancelled
//   (57014), a unique index refusing a key (23505), a name taken
//   (42P07, 42710), objects depending on a table (2BP01) ............. "Bad file mode"
//   disk full (53100) ................................................ "Disk full"
//   memory or another resource of the server exhausted (class 53) ... "Insufficient ISAM buffers"
//   a table, column or object of the store missing (42P01, 42703,
//   42704), data or an index damaged (XX001, XX002) .................. "Database needs repair"
//   a value the server refuses (class 22), or the table's CHECK
//   refuses (23514) .................................................. "Type mismatch"
//   anything else .................................................... "Bad file name or number"
//
// Causes (StoreError::Cause) are one line each: what libpq or the server says, its lines
// folded into one (OneLine); a program's message printer escapes what else a terminal
// must not receive.
//
// A connection found broken (pg_connection.h: libpq says so, or the server ended the
// session: class 08, 57P01 to 57P03) gives its own type, ConnectionLost ("Bad file name
// or number" with libpq's or the server's words), so that what can be done again on a
// new session is (Connection::Reading, Connection::Written), and the rest reports it as
// before.

#include <string>
#include <string_view>
#include <utility>

#include "store/store_error.h"

namespace qrvn::pg {

class ConnectionLost : public StoreError {
public:
    explicit ConnectionLost(std::string cause) : StoreError(StoreCode::BadFileNameOrNumber, std::move(cause)) {}
};

// Whether the server's SQLSTATE says that it ended the session or that the connection
// failed: class 08, 57P01 (an administrator ended it, or a fast shutdown), 57P02 (a
// crash of another server process), 57P03 (the server cannot take connections now).
bool EndsSession(std::string_view sqlState);
// Whether the server's SQLSTATE is a write refused because the transaction or the server
// is read only (25006).
bool ReadOnlyRefused(std::string_view sqlState);
// The cause of a write that a standby refused.
inline constexpr const char* kStandbyCause = "the server is read-only (a standby)";
// The cause of a write whose COMMIT was sent on a connection that was lost before the
// server answered, with lost, libpq's words: the server may have committed it or not.
std::string CommitUnknownCause(std::string_view lost);

// The store's code for the server's SQLSTATE (five characters; empty when the server
// gave none, as when the connection is lost).
StoreCode CodeOfState(std::string_view sqlState);
// What the state tells of the failure's cause, for messages (StoreError::Cause); empty
// where the message says all.
std::string CauseOfState(std::string_view sqlState);
// text, a message of libpq or the server, on one line: every run of blanks that holds a
// line break or tab becomes one blank, and blanks at either end go.
std::string OneLine(std::string_view text);
// libpq's message for a setting it cannot read, on one line, with every quoted piece of
// the setting left out ("...") unless it is a single character or a word of letters,
// digits and underscores (a keyword): a value, a host or a whole URI (which may hold a
// password) never reaches a message.
std::string SettingParseCause(std::string_view message);

}  // namespace qrvn::pg
