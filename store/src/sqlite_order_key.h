#pragma once
// The order key (order_key.h) as the SQL function qrvn_order_key(text, ...), which the
// indexes of a store file are built on (catalog.h). Every connection of the store
// registers it; a tool that has not registered it can read a store file's tables but
// not change them, nor use their indexes.

struct sqlite3;

namespace qrvn::sqlite {

inline constexpr const char* OrderKeyFunction = "qrvn_order_key";

// Registers OrderKeyFunction on db: deterministic and without side effects, so that
// SQLite lets a schema use it, whatever the connection's trust in the schema. It takes
// one or more values and gives the joined order key of their texts (JoinedOrderKey; a
// NULL counts as the empty text), as a TEXT that SQLite's default collation (BINARY)
// compares byte by byte.
void RegisterOrderKey(sqlite3* db);

}  // namespace qrvn::sqlite
