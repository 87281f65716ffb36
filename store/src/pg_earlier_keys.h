#pragma once
// A table on the server whose key columns an earlier Quorvane wrote: its comment names
// another encoding of order keys, or none (pg_catalog.h). Its values are the store's as
// ever; only the keys beside them, and so the order of its indexes, are of another day.
//
// A session whose role owns the table (or is a member of its owner) brings it forward:
// in one transaction, holding every writer off the table, it computes each record's
// keys again from its values, writes them, and writes this encoding's comment last.
// Another session sees the old keys and comment or the new ones, never a mix; a failure
// or a lost connection rolls everything back. The session of a program that only reads
// (ReadDatabasesOnly, store.h), or of another role, gets "Database needs repair" with a
// cause that names the command that mends the table. The table keeps its owner, grants,
// comments on columns and indexes, and every row with its row id.

#include <string>

#include "pg_connection.h"
#include "table_shape.h"

namespace qrvn::pg {

// Brings table (the table of oid tableOid, as FindTable matched it) to the keys of this
// encoding, named by comment; or fails as above.
void CarryKeysForward(Connection& connection, const std::string& tableOid, const TableShape& table,
                      const std::string& comment);

}  // namespace qrvn::pg
