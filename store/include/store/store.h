#pragma once
// The indexed record store: database files holding tables of fixed-width text records,
// each table with named indexes over one or more columns. Programs reach a table only
// through these operations, on a TableHandle they pick (1 to 255).
//
// Every operation reports failure by throwing StoreError with one of the codes of
// store_error.h, whose message is:
//   handle 0, above 255 or not open; empty file name ........ "Bad file name or number"
//   OpenTable on a handle in use ............................ "File already open"
//   column numeric or narrower than described; a record whose
//   length is not the table's record length ................. "Type mismatch"
//   SetIndex/DeleteIndex with a name that matches no index .. "Index not found"
//   SeekGreaterOrEqual while the null index is current ...... "Invalid operation on NULL index"
//   Read/Update/DeleteRecord with no current record ......... "No current record"
//   damaged, truncated, empty or foreign database file; a
//   file of a later format; a file of an earlier format that
//   this program may not carry forward (Formats below); a file
//   that holds anything the store did not make (a trigger, a
//   view, another table or index, one of the store's changed
//   by another tool) ......................................... "Database needs repair"
//   memory exhausted ........................................ "Insufficient ISAM buffers"
//   disk full (or the file size limit reached) .............. "Disk full"
//   DeleteDatabase while a program, this one included, has
//   the database open (nothing is removed); an open or a read
//   held up by another program's lock for longer than 30
//   seconds (about 10 for a lock of the log's shared index) .. "Database in use by another program"
// and, where no message of the table names the situation, the nearest one:
//   a file that cannot be created or opened (its folder is
//   missing, no permission); something other than an ordinary
//   file at its name (a symbolic link, a folder) ............ "Bad file name or number"
//   a write (Insert/Update/DeleteRecord, Create/DeleteIndex,
//   OpenTable creating the table) after the database file was
//   removed or another file put at its name: the write reached
//   no file that other programs read ........................ "Bad file name or number"
//   a write by a program that may not write the file (its mode
//   or its folder's, a read-only mount): the table stays open
//   for reading; a write held up by another program's lock for
//   longer than 30 seconds; opening a file whose side files
//   another tool removed, by a user who may not make them
//   again (see Users below); CreateIndex with the name of an
//   existing index; a unique index refusing a key; in a store
//   file, bulk inserts kept (BeginBulkInsert) when a record
//   written through another handle of the table took the row
//   id that came to them (they are not written) ............. "Bad file mode"
//   SeekGreaterOrEqual with no keys or more keys than the
//   index has columns; CreateIndex with no columns or a name
//   that matches no described column ........................ "Type mismatch"
// and on a database server (the server setting below), where the same:
//   the server cannot be reached, refuses the login, or has no
//   such database; the system's libpq (libpq.so.5, loaded at
//   the first use of a server) cannot be loaded; the connection
//   is lost (the server stopped, the session ended) and cannot
//   be made again within 10 seconds (a read is done again on a
//   new session, and so is a write that had not sent its
//   commit, so that a restart or a failover to a standby that
//   the setting names is ridden out: pg_connection.h); a setting
//   that libpq cannot read or that holds a password; the role
//   may not read the table, or may not create it where it is
//   missing; a name longer than the server keeps (63 bytes,
//   "table:index" for an index) ............................. "Bad file name or number"
//   a right refused to a write (INSERT, UPDATE, DELETE; only the
//   table's owner creates, deletes indexes and deletes the
//   database): the table stays open for reading; a read-only
//   server (a standby: the cause says so); a write whose
//   connection was lost after its commit was sent, before the
//   server answered (the cause says that the edit may not have
//   been stored); another session's lock held longer than 30
//   seconds (the cause says so); a deadlock ................... "Bad file mode"
//   DeleteDatabase while another session holds a table of the
//   store locked for 30 seconds (the cause says so) ........... "Database in use by another program"
//   the table, a column or an index of the store gone from the
//   server while the table is open; a table of that name that is
//   not the store's; one of an earlier Quorvane's format,
//   opened by a role other than its owner or by a program
//   that only reads (Formats below); damaged data reported by
//   the server ................................................ "Database needs repair"
//   a table with anything the store does not make, found before
//   the first read: row-level security, a trigger, a rule, a
//   policy, a constraint but the primary key and the store's
//   CHECKs, an index over an expression or part of the rows, a
//   child table, a column, a default, an identity, a generated
//   expression or a CHECK other than the store's; an answer of
//   the server that does not hold what its statement asked for
//   (the number of columns, their types, a value's length, the
//   number of rows) .......................................... "Database needs repair"
//     with the cause (StoreError::Cause): e.g. the table "QorvInfo" has a trigger "audit";
//     the server answered with 4 columns where 5 were asked for
//   a value that the table refuses: a control character (codes
//   0-31, 127-159, which the programs never store) ............ "Type mismatch"
//     with the server's words as the cause
//   the server out of memory or connections .................. "Insufficient ISAM buffers"
//   the server's disk full .................................... "Disk full"
//   the installation's settings file cannot be used: SiteError (site/site_error.h),
//   naming the file and the reason.
// A lock held by another program is never taken for damage. Where the store can tell
// more than its message, the StoreError carries the cause (store_error.h): in a store
// file, the object it did not make ("the file holds trigger "t", which the store did not
// make"); for a lock, the programs holding it, by name, process id and user, as far as
// the system shows them ("the table is locked by qrvn (process 4242, user clerk)"); for
// side files removed, which are missing and what makes them again.
// Other causes, on one line: for a file, the system's reason after what was being done
// ("opening QRVN.DBZ: Permission denied"), a missing folder ("the folder /x is not
// there"), or SQLite's message ("attempt to write a readonly database"); on a server, libpq's
// message for a connection not made or lost (a wrong port, an unknown database or
// role, a login refused), the server's for a statement it refused ("permission denied
// for table QorvInfo"), "permission denied for the table "QorvInfo": the role may not
// read it", "a password in the setting is refused: use ~/.pgpass", libpq's reason for
// a setting it cannot read (with no piece of the setting but its keywords), the
// loader's for libpq that cannot be loaded. A password or a whole setting is never in
// a cause.
//
// Names of tables, columns and indexes are matched without regard to letter case.
// Values are stored without trailing blanks and read back padded to their column width.
// Every index key compares in the text order of TextCompare; records with equal keys
// keep a stable order (the order in which they were inserted).
//
// Durability: InsertRecord, UpdateRecord, DeleteRecord, CreateIndex and DeleteIndex are
// on disk when they return (outside bulk insert mode, whose trade BeginBulkInsert
// names), so a kill or a power cut a moment later loses nothing. A kill at any moment
// leaves a file that opens.
//
// Several programs may open the same file at once: each operation sees the file as it
// was either before or after another program's change, never half of it, and sees
// every change that another program finished before the operation began (unless the
// program holds a snapshot, HoldSnapshot below); a ReadRecord right after the move or
// seek that made its record current (AtEnd and AtBeginning between at most) is part of
// that move, and reads the record as the move found it. A program waits up to 30 seconds for
// another program's brief lock. A program that only reads never makes a writer wait
// longer than one of its operations, not even while it holds a snapshot.
//
// Formats: a database file written by an earlier Quorvane is brought to this version's
// format when a program that may write it opens it (and has not said that it only reads,
// ReadDatabasesOnly below): every row is kept with its place among equal keys, the
// indexes are built again under their names, all in one transaction, so that a kill at
// any moment leaves the file of the earlier format or of this one, never a mix. Any
// other program gets "Database needs repair" with a cause (StoreError::Cause) that names
// the format and the command that mends the file. So do a file of a later format and a
// file whose unique index refuses the keys of this version's text order. On a server,
// a table of an earlier Quorvane's format (its values bytea, its keys written by the
// store) is brought forward the same way by a session of its owner (the values made
// text, the keys computed by the server, every row kept, in one transaction); any other
// session gets "Database needs repair" with the cause.
//
// Users: whoever may read the file may open it; a program that may not write it opens
// it for reading only, creates and writes no file, and each of its writes fails with
// "Bad file mode". The store never follows a symbolic link at the file's name or at the
// names of the files it keeps beside it.
//
// Trust: a store file is opened only when it holds exactly what the store makes (its
// tables, as OpenTable makes them, and their indexes, as CreateIndex makes them), so
// that whoever else may write it cannot make another user's program run SQL of theirs.
// While the file is open, triggers and views (which the store never makes) are off in
// the store's connection, so one planted meanwhile never runs; nor does any function
// with side effects named in the schema (SQLite's trusted_schema is off), nor an
// extension (their loading is off).
//
// Locks: the store's own locks (the holds that make DeleteDatabase refuse, and those of
// making and removing a file) are taken on the lock file beside the database, which only
// those who may write the database can open (mode 0600, or 0660 for the folder's group):
// a user who may only read takes none, cannot hold editors, a rebuild or a removal up,
// and is not waited for (a removal leaves such a reader on the removed file). A lock
// such a user takes on the database file itself, or on its folder, holds nothing up.
// What such a user can still hold, as long as the log's shared index (the "-shm" file,
// through which SQLite reads a file of this kind) is readable, is one of SQLite's locks
// in it: the writers' lock makes every write fail after 30 seconds with "Bad file mode",
// and the first program to open the file after the last one closed fail after about 10
// with "Database in use by another program", each naming the holder. An administrator who must keep
// users out of that reach lets only the group read the database (a folder of mode 2750
// or 2770, or files of mode 0660): those outside it then cannot search it either.
//
// Side files removed: a tool that opens the database for writing as SQLite does by
// default (the sqlite3 shell without -readonly) removes the log and its shared index as
// it closes it. Whoever may make files in the folder gets them made again by the next
// open. A user who may not (only the owner of the folder may, for the Debian package's
// folder root alone) gets "Bad file mode" with the cause saying which are missing and
// that opening the database once as one who may make files there mends it. The store
// does not read on without them: SQLite's immutable mode would read the file without
// seeing a writer who makes the side files again and writes meanwhile (a checkpoint
// rewrites pages under the reader: a wrong listing, not an error), and its read-only
// shared index needs the index file to be there.
//
// Where the tables live (the server setting): on the database server that a libpq
// connection string or URI names, when the environment variable QRVN_DATABASE holds
// one, or else the "database" line of the installation's settings file
// (site/settings.h); the file name a program gives is then not used, and every program
// with the same setting shares the same tables. Otherwise (unset, or set but empty) each
// database is a file of the embedded store. The password comes from libpq's own places
// (~/.pgpass, PGPASSFILE, its service file), never from the setting. On a server every
// write is committed when its call returns, HoldSnapshot reads one REPEATABLE READ
// snapshot, and a reader holds an editor up only by a snapshot held while the editor
// changes an index (CreateIndex and DeleteIndex wait for it up to 30 seconds).
//
// Choices this store makes where the interface leaves them open:
//   - After OpenTable the null index (storage order) is current and no record is current;
//     AtEnd and AtBeginning are both clear.
//   - After SetIndex no record is current and both flags are clear; MoveNext then acts
//     as MoveFirst, MovePrevious as MoveLast.
//   - InsertRecord and UpdateRecord leave the record just written current, at its place
//     in the current index's order, with both flags clear.
//   - MoveFirst and MoveLast on an empty table set AtEnd and leave AtBeginning clear.
//   - A new database file, and the files the store keeps beside it (made with it, kept
//     as long as it is there, so that nobody who opens it later has to create a file),
//     get mode 0644, or 0664 and the folder's group when the folder is set-group-id,
//     whatever the creating program's umask; but for the lock file, 0600 or 0660 (see
//     Locks above). A database made before lock files were kept gets its lock file from
//     the first program that may make one in the folder.
//   - DeleteDatabase refuses while any program that may write the database (this one
//     included, whatever its rights) has it open, so that no edit is left going to a
//     removed file; a program that may only read is not waited for (see Locks above)
//     and reads on in the removed file. A program that opens the database while it is
//     removed waits and opens the file its name holds afterwards.
//   - On a server the store trusts nothing in a table but its rows: what could run code
//     in a program's session or change what it reads is refused (above) before it can
//     run, at the open and again before each write; a read names the table alone (no
//     inheriting table's rows) and fails rather than let row-level security turned on
//     later run or hide rows; every session's search path begins with pg_catalog and
//     the store names the schema of every operator and function it uses, so that
//     nothing a table's owner creates is found first; a session's transactions are read
//     only but for the store's own writes. On a server every program that has a table
//     open counts for DeleteDatabase, by an advisory lock on a key of its own session's,
//     and only for a role with a right on the table: any role may take any advisory
//     key, so no program ever waits for one, and a role granted nothing on the table
//     holds no program up and keeps no rebuild out (pg_connection.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/store_error.h"
#include "store/table_descriptor.h"

namespace qrvn {

using TableHandle = int;

// Whether the database named fileName is there to open: an ordinary file at that path
// (not a symbolic link). Never throws; anything that keeps the answer from being yes
// gives false. On a server: whether the server holds a table of the store, false only
// when the server, reached, holds none: a server that cannot be reached (or a settings
// file that cannot be used) gives true, so that the open that follows reports why, and
// no program offers to build over a database it merely cannot reach.
bool DatabaseExists(const std::string& fileName);

// Whether this program may replace the database named fileName as a whole, as a
// rebuild does (OpenTableAside, PutAsideInPlace): in a store file, whether it may make
// and remove files in the file's folder; on a server, true (the server's rights decide
// each statement). Never throws; anything that keeps the answer from being yes gives
// false.
bool MayReplaceDatabase(const std::string& fileName);

// Declares that this program reads databases and never writes them (a search): a file
// of an earlier format is then not brought forward when it opens (Formats above) but
// gives "Database needs repair" with its cause, as to a user who may not write it, and
// in a store file each write fails with "Bad file mode", as that user's would. Call it
// before the first OpenTable.
void ReadDatabasesOnly();

// For a program that runs one search and ends: maps ahead, in one call each, the pages
// that the rest of its run will touch (its code, the store's engine's code, the heap a
// search fills), where each would otherwise come in by a page fault of its own. Nothing
// the program does changes; a kernel that refuses the calls leaves the pages to faults.
// Call once, early in main.
void MapSearchPagesAhead();

// Removes the database named fileName, with everything the store keeps beside it. A
// database that is not there is no failure. While a program has the database open (on
// a server any program; in a store file this one, or another that may write the file)
// it removes nothing and fails with "Database in use by another program". On a server
// it drops every table of the store in the setting's schema.
void DeleteDatabase(const std::string& fileName);

// Where the database named fileName lives, for messages: the path as given; on a server
// its host, port and database ("host=db.example.org port=5432 dbname=quorvane", libpq's
// defaults filled in where it knows them), never a user or a password.
std::string DatabaseLocation(const std::string& fileName);

// Opens table tableName of database file fileName under handle. A missing file is
// created (atomically: the file appears complete or not at all), and a missing table
// with the described columns in order. An existing table's columns are checked by name:
// a column that is missing, numeric or narrower than described gives "Type mismatch";
// a wider text column is accepted (values are cut to the described width when read).
void OpenTable(const std::string& fileName, const std::string& tableName, TableHandle handle,
               const TableDescriptor& layout);

// Writes every change and closes the table; the file closes with its last open table.
void CloseTable(TableHandle handle);
// Closes every open table of the program. Never throws.
void CloseAll();

void SetIndex(TableHandle handle, const std::string& indexName);
// The current index's name as it was created; the empty text for the null index.
std::string GetIndex(TableHandle handle);

// Moves as an ISAM table does (see the contract above and the flags below).
//   MoveFirst/MoveLast: first/last record current, both flags clear; empty table: AtEnd.
//   MoveNext: next record; from the last record AtEnd is set. With AtEnd set nothing
//     changes; with AtBeginning set (or no position yet) it acts as MoveFirst. After
//     DeleteRecord it makes current the record that followed the deleted one.
//   MovePrevious: the mirror image.
void MoveFirst(TableHandle handle);
void MoveLast(TableHandle handle);
void MoveNext(TableHandle handle);
void MovePrevious(TableHandle handle);
bool AtEnd(TableHandle handle);
bool AtBeginning(TableHandle handle);

// keys stand for the current index's leading columns, in order (at least one, at most
// as many as the index has columns); each is cut to its column's width. Positions on
// the first record whose leading columns are at or after the keys; if there is none,
// no record is current, AtEnd is set and AtBeginning clear.
void SeekGreaterOrEqual(TableHandle handle, const std::vector<std::string>& keys);

// record must be the table's record length already ("Type mismatch" otherwise); it
// receives the current record, each column padded with blanks to its width (as the move
// that made it current read it, when it follows that move at once: see the contract).
void ReadRecord(TableHandle handle, std::string& record);
void InsertRecord(TableHandle handle, const std::string& record);
void UpdateRecord(TableHandle handle, const std::string& record);
// Removes the current record; none is current afterwards (see MoveNext/MovePrevious).
void DeleteRecord(TableHandle handle);
std::uint32_t RecordCount(TableHandle handle);

void CreateIndex(TableHandle handle, const std::string& indexName, bool unique,
                 const std::vector<std::string>& columnNames);
void DeleteIndex(TableHandle handle, const std::string& indexName);
// Deletes the index whose name matches indexName, when the table has one, and creates
// indexName anew over columnNames, as one change: another program, and the file after a
// kill at any moment, find the old index or the new one, never neither. An index missing
// is no failure; every other failure is CreateIndex's, and leaves the old index as it was.
void ReplaceIndex(TableHandle handle, const std::string& indexName, bool unique,
                  const std::vector<std::string>& columnNames);

// A batch of writes made as one change: every record this program inserts, updates or
// deletes in the database of handle's table (in any of its tables) from the batch's start
// until Commit is committed at once, or not at all. Other programs see none of it before
// Commit returns, and the database after a kill, a lost connection or a failure at any
// moment holds all of it or none. Other programs' reads go on meanwhile, seeing the
// database as it was before. In a store file, other programs' writes wait for the batch
// (up to 30 seconds, as for any lock). On a server they go on, but for a write to a row
// the batch changed, which waits for it; and a row that another program changed after
// the batch began and that the batch then changes makes the batch fail with "Bad file
// mode" (nothing of it committed), so that no program's change is overwritten unseen.
// Starting waits for another program's batch (and in a store file for any write of
// another program), "Bad file mode" after 30 seconds, so that batches follow one
// another; it fails with "Bad file mode" while this program has a batch open. A failure
// of the database during the batch (a write it refuses, a full disk, a lost connection,
// a lock not granted) rolls it back: that failure is thrown, and every later write and
// Commit fail with "Bad file mode". (A failure the store finds before asking the
// database, such as "No current record", leaves the batch as it was.) CreateIndex,
// DeleteIndex, ReplaceIndex and BeginBulkInsert during a batch fail with "Bad file
// mode". A batch not committed when it goes (or when its tables close) is rolled back.
class WriteBatch {
public:
    explicit WriteBatch(TableHandle handle);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    // Commits every write of the batch (on disk when it returns) and ends the batch.
    void Commit();

private:
    TableHandle handle_;
    bool open_ = true;
};

// Rebuilding a database without ever losing it: the new database is built aside (its
// tables opened with OpenTableAside and filled with the usual operations) while every
// program goes on using the database as it was; PutAsideInPlace then makes it the
// database in one step. Until then nothing of the database changes: a failure, a full
// disk or a kill at any moment leaves it as it was, and what a build left aside is
// discarded by the next one.
//
// Opens under handle table tableName of the database built aside for the database named
// fileName, creating it empty with the described columns when it is missing. The first
// OpenTableAside for fileName in a program discards what an earlier build left aside
// (then "Database in use by another program" while any program has the database open,
// or another program builds aside for it). Otherwise as OpenTable.
void OpenTableAside(const std::string& fileName, const std::string& tableName, TableHandle handle,
                    const TableDescriptor& layout);
// Puts the database built aside in place of the database named fileName, as one change:
// another program, and the database after a kill at any moment, find the old database
// whole or the new one whole, never neither nor a mix. The tables of the build must be
// closed ("File already open" otherwise); a missing build gives "Bad file name or
// number". While any program has the database open it changes nothing and fails with
// "Database in use by another program", keeping the build for a later try.
// In a store file: the new file (with its side files) takes the old one's name by a
// rename, with the mode and group of every new database file; the old file's log is
// first written into it, so that no later reader can meet the old log beside the new
// file (a damaged old file's log, which cannot be written, is dropped).
// On a server: in one transaction, each table of the build takes the place of the
// table of its name: an existing table of the store keeps being that table (its owner,
// grants, comments and indexes that are not the store's stay as they are) and receives
// the build's rows and the build's indexes in place of its own; readers see the old rows
// until the transaction commits, and the new ones afterwards. A table that is missing,
// or that the store cannot use, is replaced by the build's table.
void PutAsideInPlace(const std::string& fileName);
// Removes what this program built aside for the database named fileName (a build given
// up: a failure, a quit), closing every table of the program first, so that it takes no
// room. Nothing
// when there is none; never throws (a build it cannot remove is removed by the next).
void DiscardAside(const std::string& fileName) noexcept;

// Holds what this program reads of the file that handle's table lies in to one moment,
// until the file closes: every later operation on its tables sees the file as it was
// then, whatever other programs commit meanwhile, so that a listing shows every record
// once, as it stood at that moment. A write of this program ends that moment; the
// reads after it hold the moment after the write.
void HoldSnapshot(TableHandle handle);

// Bulk insert mode, for building a table from nothing: until CloseTable or CloseAll,
// inserts are grouped and written many at a time. A kill loses at most the rows of the
// group being written and still leaves a file that opens.
// In a store file the inserts are kept and written a hundred at a time, committed in
// groups of thousands, with a small page cache (the pages pass through once); every
// other operation on the same handle sees every insert before it, and the record
// inserted last is current as after any insert. The trade of this mode: a group's commit
// is not synced to the disk; CloseTable, CloseAll and any other write sync the log, and
// with it every group before. So a power cut during a build may lose the groups since
// it began (not only the last one), never more: the file still opens with the rows
// committed before, whole and in order (or, if the disk itself lost writes it had
// acknowledged, gives "Database needs repair"), never wrong rows.
// On a server each group is sent by COPY and committed without waiting for the server's
// disk, but for the last one (CloseTable, CloseAll): a server that crashes during a
// build may lose the groups committed in its last moments, never part of one, and
// nothing once the close returned.
void BeginBulkInsert(TableHandle handle);

// Where a table stands: its current index and its position in that index's order (on a
// record, past the end, before the beginning, in the gap a delete left, or not yet
// positioned). Only the store reads a bookmark; programs keep it and give it back.
class Bookmark {
public:
    struct Place;  // the store's own description of the place

private:
    explicit Bookmark(std::shared_ptr<const Place> place) : place_(std::move(place)) {}
    std::shared_ptr<const Place> place_;

    friend Bookmark MakeBookmark(Place place);
    friend const Place& PlaceOf(const Bookmark& bookmark);
};
// Where the table under handle stands now.
Bookmark GetBookmark(TableHandle handle);
// Makes the bookmark's index current again and puts the table back where it stood when
// the bookmark was taken from the same handle, the flags included. A record deleted
// since leaves the position a delete leaves; an index deleted since gives "Index not
// found".
void SetBookmark(TableHandle handle, const Bookmark& bookmark);

// -1, 0 or +1 as a sorts before, equal to or after b in the text order: trailing blanks
// dropped; an empty text first; a text before every longer text that begins with it;
// characters rank codes 0-64, then 91-96, then 123-127, then the letters A-Z with each
// small letter ranking with its capital, then codes 128-255 in code order, each small
// Latin-1 letter of 0xE0-0xFE ranking with its capital 0x20 below (the division sign
// 0xF7 is no letter; 0xDF and 0xFF, which have no capital, rank as themselves). Only
// the first 255 characters of each take part.
int TextCompare(std::string_view a, std::string_view b);

}  // namespace qrvn
