#pragma once
// The order key (order_key.h) as the SQL function qrvn_order_key(text), which the key
// columns of a store file are generated from (catalog.h). Every connection of the store
// registers it; a tool that has not registered it can read a store file but not insert
// or update its rows.

struct sqlite3;

namespace qrvn::sqlite {

inline constexpr const char* OrderKeyFunction = "qrvn_order_key";

// Registers OrderKeyFunction on db: deterministic and without side effects, so that
// SQLite lets a schema use it, whatever the connection's trust in the schema. A NULL
// gives NULL; any other value the order key of its text, as a TEXT that SQLite's
// default collation (BINARY) compares byte by byte.
void RegisterOrderKey(sqlite3* db);

}  // namespace qrvn::sqlite
