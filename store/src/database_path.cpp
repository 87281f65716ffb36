/*
 * Splits a file name at its last slash into folder and name, and resolves the folder with realpath
 * so that later paths start from a folder free of symbolic links. The name itself is kept as
 * given, never resolved.
 */
#include "database_path.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "file_system.h"
#include "store/store_error.h"

namespace qrvn {

std::string DatabasePath::Full() const { return folder == "/" ? "/" + name : folder + "/" + name; }

namespace {

// The folder part of fileName, as given.
std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    // For example, "db/x" gives "db", "/x" gives "/", and "x" gives ".".
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : fileName.substr(0, slash));
}

}  // namespace

std::optional<DatabasePath> FindDatabasePath(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = FolderOf(fileName);
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // A name ending in a slash leaves an empty name here and is rejected, as are "." and "..".
    if (name.empty() || name == "." || name == "..") throw StoreError(StoreCode::BadFileNameOrNumber);
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    if (!real) {
        // A missing folder, or a non-folder on the way, counts as not there; any other error, such
        // as one on permissions, throws.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        FailToOpen(errno, "finding the folder " + folder);
    }
    return DatabasePath{real.get(), name};
}

DatabasePath ResolveDatabasePath(const std::string& fileName) {
    std::optional<DatabasePath> path = FindDatabasePath(fileName);
    if (!path) throw StoreError(StoreCode::BadFileNameOrNumber, "the folder " + FolderOf(fileName) + " is not there");
    return *std::move(path);
}

}  // namespace qrvn
