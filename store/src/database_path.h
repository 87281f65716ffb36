#pragma once
// Where a database file is, as the store opens, creates and removes it: the real path of
// its folder (no symbolic link left in it) and the file's own name there. The store
// never follows a symbolic link at the file's name or beside it: whoever may write the
// folder cannot redirect what a program reads or writes there. Links on the way to the
// folder belong to those who own the folders above, and are followed once, here.
//
// Beside the file lie its side files (the write-ahead log "-wal" and its shared index
// "-shm"), its lock file ("-lock", database_files.h), and the files in use while a new
// database or lock file is made ("<name>.new-XXXXXX", "<name>-lock.new-XXXXXX").

#include <optional>
#include <string>

namespace qrvn {

struct DatabasePath {
    std::string folder;  // absolute, without symbolic links
    std::string name;    // the file's name in folder

    // folder and name joined.
    std::string Full() const;
    // The name of the side file with suffix ("-wal", "-shm"), in the same folder.
    std::string Side(const char* suffix) const { return Full() + suffix; }
};

// The side files the store keeps beside every database file.
inline constexpr const char* kSideFileSuffixes[] = {"-wal", "-shm"};
// The lock file the store keeps beside every database file.
inline constexpr const char* kLockFileSuffix = "-lock";

// fileName resolved as above. "Bad file name or number" when its folder is not there (or
// cannot be searched) or it names no file in it.
DatabasePath ResolveDatabasePath(const std::string& fileName);
// The same, but nothing when the folder is not there.
std::optional<DatabasePath> FindDatabasePath(const std::string& fileName);

}  // namespace qrvn
