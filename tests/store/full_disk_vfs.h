#pragma once
// A disk that fills up: an SQLite file system layer over the default one that lets files
// take in a budget of bytes and then refuses writes as a full disk does (SQLITE_FULL).

#include <cstddef>

namespace qrvn::testing {

// Makes the full-disk layer the default for connections opened from now on, with
// budget bytes of writes left.
void InstallFullDisk(std::size_t budget);

}  // namespace qrvn::testing
