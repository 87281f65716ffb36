#pragma once
// Tables built aside on a database server (OpenTableAside, PutAsideInPlace in store.h).
//
// The table built aside for table T is the store's table "T.build" in the same schema,
// made and filled as any table of the store. Putting it in place is one transaction
// (its lock waits short, as for every change of a table's shape, pg_connection.h),
// refused while any program has a table of the schema open, as DeleteDatabase is:
//   - when T is a table the store can use, T stays the same table, so its owner, grants,
//     comments, policies and indexes that are not the store's stay as they are: its
//     rows are deleted and the build's rows inserted with their row ids, its store
//     indexes (the "T:N" ones) made the build's (an index with the same columns is kept
//     as it is, so that readers, who see the old rows until the commit, never wait),
//     its row ids counted on from the build's last, and "T.build" dropped;
//   - when T is of an earlier format, its owner's session brings it forward, emptied,
//     in the same transaction (pg_earlier_format.h), and then as above;
//   - when T is missing or the store cannot use it (another layout, or an earlier
//     format that another role's session cannot bring forward), T is dropped and
//     "T.build" takes its name, its indexes theirs.
// Chosen over renaming the build into T's place, which would leave behind the grants,
// comments and extra indexes a database administrator gave T; the price is that the rows
// are written twice on the server, once into the build and once into T, which for the
// zip code table costs about a second.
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
