#pragma once
// Making, holding and removing the files of a database (database_path.h) in its folder.
//
// Making: a new database appears complete or not at all. Its bytes (file_format.h) go
// into a file made with O_EXCL under a random name beside it, are synced, get their
// final mode and group, and the file is then linked at the database's name. Its side
// files are made just before, empty, with O_EXCL, the same owner, group and mode; SQLite
// keeps them (the store never lets it remove them), so that nobody who opens the
// database later has to create a file in the folder: a user who may only read can read,
// and a folder that only its owner can write serves every user the files let in.
// Side files left beside a missing database belonged to a database removed before; they
// are removed first, since SQLite would replay an old log into the new file.
//
// Modes of new files: 0644 (the creator edits, everyone reads), or 0664 with the
// folder's group when the folder is set-group-id (the group edits too), set on the open
// files whatever the caller's umask.
//
// Locks: the store's locks are flock locks on the database's lock file ("<name>-lock"
// beside it), which only those who may write the database can open, since a lock is
// taken only on the lock file opened for writing: mode 0600 (its owner), or 0660 with
// the folder's group when the folder is set-group-id (the group). A user who may only
// read takes no lock, so that no one outside those who write can hold editors, a
// rebuild or the making of a database up (a lock on the database file itself, which
// everyone who reads may take, holds nothing of the store's up). The lock file is made
// with the database, and by the first program that may make it beside a database made
// before lock files were kept; until then a program that may write the database but not
// make files in its folder holds nothing (the Debian package makes it on upgrade).
//
// Holding: a program that may write the database holds a shared lock on its lock file
// until it closes the database (a program that may only read holds none), and keeps the
// database file open (read-only, never through a symbolic link) for its identity.
// Removing takes the exclusive lock at once, so it refuses while any program that may
// write holds the database (one that only reads goes on reading the removed file, as a
// file whose name was taken away stays readable), and a program that opens the database
// while it is being removed waits for the removal, sees the name gone or taken by
// another file, and opens what the name holds then.
//
// Making and removing take the exclusive lock while they change names in the folder,
// so that two programs never make or remove a database at once.
//
// Failures:
//   the folder cannot be opened, or a file not made in it (no
//   permission; the folder missing) ........................... "Bad file name or number"
//   the disk full while making .................................. "Disk full"
//   something other than an ordinary file at the database's
//   name, or at its lock file's (a symbolic link, a folder) ..... "Bad file name or number"
//   a program's lock held longer than kLockWait while opening  "Database in use by another program"
//   the same while making ........................................ "Bad file mode"
//   removing refused by the folder's or the file's permissions .. "Bad file mode"
//   removing while a program holds the database ................. "Database in use by another program"
// each lock failure with its cause: the programs holding the lock (lock_holders.h).

#include <functional>
#include <string>

#include "database_path.h"
#include "file_system.h"

namespace qrvn {

class DatabaseHold {
public:
    // Holds the database at path, making it first when it is missing.
    static DatabaseHold Take(const DatabasePath& path);

    FileId Id() const { return id_; }
    // Whether the database's name still names the held file: false once it has been
    // removed or another file put in its place.
    bool StillNamed() const;

private:
    DatabaseHold(DatabasePath path, FileDescriptor lock, FileDescriptor file, FileId id)
        : path_(std::move(path)), lock_(std::move(lock)), file_(std::move(file)), id_(id) {}
    DatabasePath path_;
    FileDescriptor lock_;  // none for a program that may only read
    FileDescriptor file_;
    FileId id_;
};

// Removes the database at path, its side files and its lock file; nothing when none is
// there (side files left from an earlier database are removed all the same). Refuses with "Database
// in use by another program", leaving every file as it was, while a program holds the
// database. The caller makes sure that this program holds none of it: closing a file of a
// database this program has open would end the locks SQLite holds on it.
void RemoveDatabase(const DatabasePath& path);

// Whether a program (this one included) holds the database at path; false when none is
// there.
bool DatabaseInUse(const DatabasePath& path);
// The cause of "Database in use by another program" for the database at path: the
// programs holding its lock file (lock_holders.h).
std::string HoldersCause(const DatabasePath& path);

// Puts the database made at built (a closed store file whose log is empty) in place of
// the database at target, side files first, then the file, each by a rename. Both are
// held exclusively meanwhile: a program that holds either refuses it with "Database in
// use by another program", changing nothing. When the old file's log holds anything,
// emptyOldLog is called first to write it into the old file and empty it, since SQLite
// would read an old log beside the new file. So a kill between any two steps leaves the
// old database whole (its log written in, the new, empty, side files beside it) or the
// new one whole. A rollback journal another tool left at target's name is removed before
// the new file takes the name, and anything but a file at the log's name is replaced
// without being read. The new files keep the mode and group they were made with (the
// rule for new files above). "Bad file name or number" when nothing is at built.
void ReplaceDatabase(const DatabasePath& built, const DatabasePath& target, const std::function<void()>& emptyOldLog);

}  // namespace qrvn
