#pragma once
// A layer of SQLite's file system (VFS) over another one. Each file of the layer is
// followed, in the allocation SQLite makes for it, by the file of the layer below
// (so the layer's szOsFile is its own file's size plus the lower layer's), and every
// method the layer does not replace goes straight to the file below.

#include <sqlite3.h>

namespace qrvn::sqlite {

// The start of every file of a layer.
struct LayerFile {
    sqlite3_file base;
    sqlite3_file* below;
};

inline sqlite3_file* Below(sqlite3_file* file) { return reinterpret_cast<LayerFile*>(file)->below; }

// Methods (version 3) that hand every call to the file below; a layer replaces some.
// Made as the program is built (a layer's methods are constants, not set up as it starts).
constexpr sqlite3_io_methods PassThroughMethods() {
    return {
        3,
        [](sqlite3_file* f) { return Below(f)->pMethods->xClose(Below(f)); },
        [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return Below(f)->pMethods->xRead(Below(f), d, n, o); },
        [](sqlite3_file* f, const void* d, int n, sqlite3_int64 o) {
            return Below(f)->pMethods->xWrite(Below(f), d, n, o);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return Below(f)->pMethods->xTruncate(Below(f), size); },
        [](sqlite3_file* f, int flags) { return Below(f)->pMethods->xSync(Below(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return Below(f)->pMethods->xFileSize(Below(f), size); },
        [](sqlite3_file* f, int lock) { return Below(f)->pMethods->xLock(Below(f), lock); },
        [](sqlite3_file* f, int lock) { return Below(f)->pMethods->xUnlock(Below(f), lock); },
        [](sqlite3_file* f, int* out) { return Below(f)->pMethods->xCheckReservedLock(Below(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return Below(f)->pMethods->xFileControl(Below(f), op, arg); },
        [](sqlite3_file* f) { return Below(f)->pMethods->xSectorSize(Below(f)); },
        [](sqlite3_file* f) { return Below(f)->pMethods->xDeviceCharacteristics(Below(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return Below(f)->pMethods->xShmMap(Below(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return Below(f)->pMethods->xShmLock(Below(f), offset, n, flags);
        },
        [](sqlite3_file* f) { Below(f)->pMethods->xShmBarrier(Below(f)); },
        [](sqlite3_file* f, int remove) { return Below(f)->pMethods->xShmUnmap(Below(f), remove); },
        [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
            return Below(f)->pMethods->xFetch(Below(f), o, n, out);
        },
        [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Below(f)->pMethods->xUnfetch(Below(f), o, p); },
    };
}

// Opens name with the lower layer into place (the memory right after the layer's own
// file) and makes file a file of the layer over it, with methods. Gives the lower
// layer's result. file has methods exactly when the file below has them (SQLite closes
// a file only then).
int OpenOver(sqlite3_vfs* lower, sqlite3_filename name, LayerFile& file, sqlite3_file* place,
             const sqlite3_io_methods& methods, int flags, int* outFlags);

}  // namespace qrvn::sqlite
