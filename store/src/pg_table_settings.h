#pragma once
// What a database administrator may have given a table of the store on a server, carried
// over to the table built to take its place (pg_aside.h), so that the built table can
// take the place of the old one by a rename instead of receiving its rows a second time.
//
// Carried: the owner; the grants on the table, on each of its columns and on its row id
// sequence, exactly (pg_class.relacl and pg_attribute.attacl, the same entries with the
// same grantors: the statements that give them are checked against the old ones before
// the commit, see SettingsOf); the comments on the table, its columns, its sequence and
// its extra indexes; the extra indexes themselves (any plain index that is neither the
// primary key nor a store index "T:N"), made again by their own definitions.
//
// Not carried, so that such a table keeps its place and gets the rows instead: anything
// else that depends on the table or that it has (a view, a foreign key from or to it, a
// statistics object, a publication's listing, an index backing a UNIQUE or exclusion
// constraint, inheritance or partitions, a security label, an extension's membership),
// storage or planner settings of the table, its columns or indexes (reloptions, column
// statistics targets, storage, compression, options, a tablespace other than the built
// table's, a clustered or invalid index, a replica identity), a comment on a store index
// or the primary key, a sequence made otherwise than the built table's, and columns that
// differ from the built table's in name or position. Default privileges play no part.

#include <optional>
#include <string>

#include "pg_connection.h"
#include "table_shape.h"

namespace qrvn::pg {

// The statements that give built, once it has taken table's name (table dropped first),
// what table carries, when every setting of table can be carried; nothing otherwise.
// Read in the transaction that swaps the tables, under a lock on table that keeps its
// definition as it is.
std::optional<std::string> CarriedSettings(Connection& connection, const TableShape& table, const TableShape& built);

// What the table of the connection's schema named tableName carries, as one text: equal
// for two tables whose carried settings are equal (its owner, grants in any order,
// comments, extra indexes by their definitions).
std::string SettingsOf(Connection& connection, const std::string& tableName);

}  // namespace qrvn::pg
