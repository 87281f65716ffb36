/*
 * Opens a lower-VFS file behind a layer file, which gets the layer's methods only when the lower
 * open set some.
 */
#include "sqlite_layer.h"

namespace qrvn::sqlite {

int OpenOver(sqlite3_vfs* lower, sqlite3_filename name, LayerFile& file, sqlite3_file* place,
             const sqlite3_io_methods& methods, int flags, int* outFlags) {
    file.below = place;
    const int rc = lower->xOpen(lower, name, place, flags, outFlags);
    file.base.pMethods = place->pMethods != nullptr ? &methods : nullptr;
    return rc;
}

}  // namespace qrvn::sqlite
