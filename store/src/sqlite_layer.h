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
sqlite3_io_methods PassThroughMethods();

// Opens name with the lower layer into place (the memory right after the layer's own
// file) and makes file a file of the layer over it, with methods. Gives the lower
// layer's result. file has methods exactly when the file below has them (SQLite closes
// a file only then).
int OpenOver(sqlite3_vfs* lower, sqlite3_filename name, LayerFile& file, sqlite3_file* place,
             const sqlite3_io_methods& methods, int flags, int* outFlags);

}  // namespace qrvn::sqlite
