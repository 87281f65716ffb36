#include "tests/store/full_disk_vfs.h"

#include <sqlite3.h>

namespace qrvn::testing {

namespace {

sqlite3_vfs* below = nullptr;
sqlite3_int64 bytesLeft = 0;

// Our file: the file of the layer below follows it in the same allocation.
struct FullDiskFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<FullDiskFile*>(file)->real; }

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    if (bytesLeft < amount) return SQLITE_FULL;
    bytesLeft -= amount;
    return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
}

// Every other method goes straight to the file below.
const sqlite3_io_methods kMethods = {
    3,
    [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
    [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), d, n, o); },
    Write,
    [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
    [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
    [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); },
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), o, n, out); },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); },
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = reinterpret_cast<FullDiskFile*>(file);
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    const int rc = below->xOpen(below, name, ours->real, flags, outFlags);
    ours->base.pMethods = ours->real->pMethods != nullptr ? &kMethods : nullptr;
    return rc;
}

sqlite3_vfs fullDisk;

}  // namespace

void InstallFullDisk(std::size_t budget) {
    bytesLeft = static_cast<sqlite3_int64>(budget);
    if (below != nullptr) return;
    below = sqlite3_vfs_find(nullptr);
    fullDisk = *below;
    fullDisk.zName = "full-disk";
    fullDisk.szOsFile = static_cast<int>(sizeof(FullDiskFile)) + below->szOsFile;
    fullDisk.xOpen = Open;
    sqlite3_vfs_register(&fullDisk, 1);
}

}  // namespace qrvn::testing
