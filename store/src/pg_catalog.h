#pragma once
// The tables and indexes of the store on a database server, as the server's catalog
// holds them (the naming rules shared with the store file: table_shape.h).
//
// A table is a table of the connection's schema (pg_connection.h) whose first column is
// "row:id", a bigint identity and the primary key: the record's row id, which orders
// records with equal keys in the order they were inserted and serves the null index.
// Its described columns follow, each a text NOT NULL DEFAULT '' in the database's own
// encoding, carrying its declared type as its comment, so that any client reads and
// writes them as text ("WHERE \"City\" = 'LANSING'"). The programs hold Latin-1 bytes:
// the connection's client encoding (LATIN1) carries them, so that a UTF8 database keeps
// the characters they stand for, a LATIN1 database the bytes, and a SQL_ASCII database
// the bytes as they come. A value is stored without its trailing blanks and read back
// padded to its column's width (record_values.h): the blanks belong to the programs'
// fixed-width records, not to the value, and a client searching for 'LANSING' finds it.
// Each described column has a CHECK constraint that refuses, from every client, what the
// programs never store: a control character, a character beyond Latin-1 (in a UTF8
// database), a value wider than the declared width (pg_column_rules.h).
// Then the key column "C:key" of each, a text in the collation "C" that the server
// generates from C's value (GENERATED ALWAYS AS ... STORED): the order key of the value
// (order_key.h), as characters, which the server compares by their codes, the text
// order. (No collation of the server gives that order: each folds letter case into
// equality or ranks characters otherwise, or keeps trailing blanks.) A row that any
// client writes, by INSERT, UPDATE or COPY, gets its keys from the server and is in its
// place in every index at once; no client can write a key (the server refuses), nor
// turn its computing off (a generated column is no trigger: neither ALTER TABLE ...
// DISABLE TRIGGER nor session_replication_role = replica stops it).
// Chosen over keys that the store writes beside each value (an earlier format,
// pg_earlier_format.h), which any other client had to write as the store does or
// misplace its rows; and over a function of the store's that computes the key, which
// the table's owner could replace in the moment between the store's look at the table
// and a write of another role's session (pg_column_rules.h).
// An index of table T named N is the index "T:N" over the key columns of N's columns
// and then "row:id" (a unique index: the key columns alone).
//
// Names are matched without regard to letter case. The server cuts names longer than 63
// bytes, so a table, column or stored index name that long is refused with "Bad file
// name or number" rather than created under another name.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pg_connection.h"
#include "store/table_descriptor.h"
#include "table_shape.h"

namespace qrvn::pg {

inline constexpr const char* RowIdColumn = "row:id";

// The names quoted as identifiers, separated by commas.
std::string QuotedList(const Connection& connection, const std::vector<std::string>& names,
                       std::string_view suffix = "");

// What FindTable does with a table of an earlier format (pg_earlier_format.h): brings it
// forward with its rows (an open), or emptied in the caller's transaction (a build put in
// place, whose rows replace its), or refuses it ("Database needs repair" with the cause
// that EarlierFormatRefused gives).
enum class EarlierFormat { CarryForward, CarryForwardEmptied, Refuse };

// The table matching tableName, if there is one, read in one query of the catalog
// (pg_found_table.h). Checked as the store file checks it (catalog.h): "Type mismatch"
// or "Database needs repair"; a table the role may not read gives "Bad file name or
// number". Anything on it that could run code or change what is read, a column the store
// did not make, or a column made otherwise (its type, collation, default, generation
// expression or CHECK not the store's, byte for byte) gives "Database needs repair" with
// what was found as its cause (StoreError::Cause), before any of it runs. A table of an
// earlier format is brought forward (pg_earlier_format.h) or refused, as earlier says.
// Expressions whose catalog rows are knownExpressions (a TableShape's expressionRows,
// compared when it was found) are not shown and compared again.
std::optional<TableShape> FindTable(Connection& connection, const std::string& tableName, const TableDescriptor& layout,
                                    EarlierFormat earlier = EarlierFormat::Refuse,
                                    const std::string& knownExpressions = "");
// Finds table (as FindTable found it) again, in a transaction that holds a lock on it that
// keeps its definition from changing (ROW EXCLUSIVE or stronger): anything added to it
// since gives "Database needs repair" with its cause, before the write that would run it,
// and so does a table that is gone or whose columns are others now.
void CheckTableUnchanged(Connection& connection, const TableShape& table, const TableDescriptor& layout);
// Creates table tableName with the described columns, in one transaction. A schema the
// role may not create tables in gives "Bad file name or number"; a table created by
// another program meanwhile gives "Bad file mode".
void CreateTable(Connection& connection, const std::string& tableName, const TableDescriptor& layout);

// A store index of a table as the catalog holds it: its stored name ("T:N"), whether it
// is unique, and its columns, quoted as the server quotes them and listed.
struct StoreIndex {
    std::string stored;
    bool unique;
    std::string columns;
};
// The table's store indexes, by their names (N).
std::map<std::string, StoreIndex> StoreIndexes(Connection& connection, const TableShape& table);
// The statement that makes index, found on table or on a table with the same columns, as
// the store index indexName of table.
std::string MakeIndexStatement(const Connection& connection, const TableShape& table, const std::string& indexName,
                               const StoreIndex& index);

// The table's index whose name matches indexName, if any.
std::optional<IndexShape> FindIndex(Connection& connection, const TableShape& table, const std::string& indexName);
// Creates index indexName over the named described columns ("Type mismatch" for none, or
// for a name that matches no described column).
void CreateTableIndex(Connection& connection, const TableShape& table, const std::string& indexName, bool unique,
                      const std::vector<std::string>& columnNames);
void DropIndex(Connection& connection, const IndexShape& index);
// Drops old, when there is one, and creates index indexName as CreateTableIndex does, in
// one transaction.
void ReplaceTableIndex(Connection& connection, const TableShape& table, const std::optional<IndexShape>& old,
                       const std::string& indexName, bool unique, const std::vector<std::string>& columnNames);

// Whether the schema holds a table of the store.
bool HasStoreTables(Connection& connection);
// Refuses with "Database in use by another program", naming the session, while a program
// of a role with a right on a table of the store in the schema has it open (see In use
// in pg_connection.h); a role granted nothing keeps no one out.
void RefuseWhileOpenElsewhere(Connection& connection);
// Drops every table of the store in the schema, in one transaction, unless a program
// has one open ("Database in use by another program", and nothing changes; see In use
// in pg_connection.h): the tables locked first, waiting up to kLockWait for the
// sessions that use them (then "Database in use by another program" with the cause).
void DropStoreTables(Connection& connection);

}  // namespace qrvn::pg
