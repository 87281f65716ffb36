#pragma once
// The rows of the last import, kept in the database beside the zip code table: the table
// "QorvImport", of the zip code table's layout, holding one row per line of the import
// files that the last build or update read, with an index "ZIP" over ZipCode (made by
// the first update, which alone needs it, so that a build costs no more). The build
// fills it along with the zip code table; an update (update_run.h) compares the
// table with it to tell the users' changes from the shipped ones, and makes it the new
// import's rows in the same batch as its changes. Nothing but QRVNGEN writes it; the
// main program and the quick search never open it.
//
// An empty last import counts as none: a database built by an earlier Quorvane has none
// (opening the table there makes it, empty).

#include "store/store.h"

namespace qrvn {

inline constexpr const char* LastImportTableName = "QorvImport";
inline constexpr const char* LastImportIndex = "ZIP";

}  // namespace qrvn
