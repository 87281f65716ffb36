#pragma once
// Helpers of the generator's tests: import files written from plain rows, and the rows
// of a built database read back through the store.

#include <filesystem>
#include <string>
#include <vector>

namespace qrvn::testing {

// Writes lines (plain text, as the tool takes them) scrambled into file, each ended by
// CR LF.
void WriteImportFile(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Writes QRVN1.DAT, QRVN2.DAT, ... in dir, one per entry of files.
void WriteImportFiles(const std::filesystem::path& dir, const std::vector<std::vector<std::string>>& files);

// The 40-character records of the zip code table in database, in the order of index
// (the empty name: storage order). Throws StoreError as the store does.
std::vector<std::string> RecordsInOrder(const std::filesystem::path& database, const std::string& index);

// The message of the StoreError that making index current in database gives; the
// empty text when there is none.
std::string SetIndexFailure(const std::filesystem::path& database, const std::string& index);

// count rows "<10000 + i>|MI|CITY <i>|269" for i from from on.
std::vector<std::string> NumberedRows(int from, int count);

// The text of a file, byte for byte; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& file);

}  // namespace qrvn::testing
