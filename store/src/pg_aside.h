#pragma once
// Tables built aside on a database server (OpenTableAside, PutAsideInPlace in store.h).
//
// The table built aside for table T is the store's table "T.build" in the same schema,
// made and filled as any table of the store. Putting it in place is one transaction
// (its lock waits short, as for every change of a table's shape, pg_connection.h),
// refused while any program has a table of the schema open, as DeleteDatabase is:
//   - when T is a table the store can use and all it carries can be carried over
//     (pg_table_settings.h: its owner, its grants exactly, its comments, a database
//     administrator's plain indexes) and no other session holds a lock on it, T is
//     dropped and "T.build" takes its name, its indexes theirs, and is given what T
//     carried; what it was given is compared with what T had before the commit, and on
//     any difference all of this is undone (a savepoint) and the rows moved instead;
//   - when T is a table the store can use otherwise (it carries more: a view, a foreign
//     key, storage settings..., or a reader holds a lock on it), T stays the same table,
//     so its owner, grants, comments, policies and indexes that are not the store's stay
//     as they are: its rows are deleted and the build's rows inserted with their row
//     ids, its store indexes (the "T:N" ones) made the build's (an index with the same
//     columns is kept as it is, so that readers, who see the old rows until the commit,
//     never wait), its row ids counted on from the build's last, and "T.build" dropped;
//   - when T is of an earlier format, its owner's session brings it forward, emptied,
//     in the same transaction (pg_earlier_format.h), and then as above;
//   - when T is missing or the store cannot use it (another layout, or an earlier
//     format that another role's session cannot bring forward), T is dropped and
//     "T.build" takes its name, its indexes theirs.
// Moving the rows writes them twice on the server: the build's keys are computed again
// for T (generated columns) and T's indexes kept up row by row, which cost more than the
// rest of a zip code table's build together; taking T's place writes them once. Renaming
// alone would leave behind what a database administrator gave T, hence the carrying.
// Either way the put in place is one transaction, so a kill leaves the old table or the
// new one, and readers see the old rows until the commit. A reader that holds no lock on
// T when the build takes its place and whose snapshot is older than the commit (a
// REPEATABLE READ transaction that reads T for the first time after it) sees the new
// table, with the rows that were committed before its snapshot: the server's DDL is not
// versioned as rows are (as for TRUNCATE). The store's own programs never meet this: a
// program with a table of the schema open keeps the put in place out (above).
//
// Two programs never build aside in one schema at once: the first OpenTableAside of a
// program takes the session advisory lock of the schema's build key, and another program
// holding it gives "Database in use by another program".

#include <memory>
#include <string>

#include "opened_table.h"
#include "store/table_descriptor.h"

namespace qrvn {

// Opens "tableName.build" on the server that setting names. The first call for a table
// in this program refuses while a program has a table of the schema open, and drops
// what an earlier build left of it.
std::unique_ptr<OpenedTable> OpenServerTableAside(const std::string& setting, const std::string& tableName,
                                                  const TableDescriptor& layout);

// Puts every table this program built aside on that server in place, in one transaction
// (see above). "File already open" while this program still has a table open there.
void PutServerTablesInPlace(const std::string& setting);

// Drops the tables this program built aside on that server, and gives up the build key.
void DropServerTablesAside(const std::string& setting);

}  // namespace qrvn
