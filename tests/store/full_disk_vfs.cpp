/*
 * Wraps the default SQLite VFS in a layer whose files pass every call through except writes, which
 * draw on one shared byte budget and fail with SQLITE_FULL once a write would exceed it.
 * InstallFullDisk sets the budget, and on its first call registers the layer as the new default.
 */
#include "tests/store/full_disk_vfs.h"

#include <sqlite3.h>

#include "store/src/sqlite_layer.h"

namespace qrvn::testing {

namespace {

sqlite3_vfs* below = nullptr;
sqlite3_int64 bytesLeft = 0;

using sqlite::Below;

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    // A refused write leaves the budget as it was, so a smaller write that still fits can succeed
    // afterwards.
    if (bytesLeft < amount) return SQLITE_FULL;
    bytesLeft -= amount;
    return Below(file)->pMethods->xWrite(Below(file), data, amount, offset);
}

const sqlite3_io_methods kMethods = [] {
    sqlite3_io_methods methods = sqlite::PassThroughMethods();
    methods.xWrite = Write;
    return methods;
}();

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = reinterpret_cast<sqlite::LayerFile*>(file);
    return sqlite::OpenOver(below, name, *ours, reinterpret_cast<sqlite3_file*>(ours + 1), kMethods, flags, outFlags);
}

sqlite3_vfs fullDisk;

}  // namespace

void InstallFullDisk(std::size_t budget) {
    bytesLeft = static_cast<sqlite3_int64>(budget);
    // Later calls only reset the budget; the guard also keeps below from being set to this layer
    // itself, which is the default once registered.
    if (below != nullptr) return;
    below = sqlite3_vfs_find(nullptr);
    fullDisk = *below;
    fullDisk.zName = "full-disk";
    // Each open file holds a LayerFile followed by the underlying file's own space, which Open
    // addresses as ours + 1.
    fullDisk.szOsFile = static_cast<int>(sizeof(sqlite::LayerFile)) + below->szOsFile;
    fullDisk.xOpen = Open;
    sqlite3_vfs_register(&fullDisk, 1);
}

}  // namespace qrvn::testing
