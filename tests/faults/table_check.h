#pragma once
// What a database file holds, read through the store, and whether its indexes agree
// with its records.

#include <filesystem>
#include <string>
#include <vector>

namespace qrvn::testing {

struct TableContents {
    // The StoreError that opening or reading gave; empty when none did.
    std::string failure;
    // The 40-character records in storage order.
    std::vector<std::string> records;
    // How many of the generator's three indexes (ZIP, STATE, AreaCode) the table has.
    int indexes = 0;
    // What is wrong with an index that is there: a record it lacks or holds twice, or two
    // neighbours out of key order. Empty when every index there is complete and in order.
    std::string indexProblem;
};

// Opens the zip code table of file (which must exist: opening creates a missing file),
// reads every record and walks every index there, all at one moment (HoldSnapshot).
// Every table is closed again.
TableContents ReadTable(const std::filesystem::path& file);

// The records, sorted: for comparing contents whatever their order.
std::vector<std::string> Sorted(std::vector<std::string> records);

// True when records are the first records.size() records of whole, in the same order.
bool BeginsWith(const std::vector<std::string>& whole, const std::vector<std::string>& records);

// A zip code record from the row "ZIP|ST|CITY|AC" (see RecordOf), as its 40 characters.
std::string Record(const std::string& row);

}  // namespace qrvn::testing
