#pragma once
// The generator and the shipped import files, as the ready folder holds them.

#include <filesystem>
#include <string>
#include <vector>

namespace qrvn::testing {

// QRVN1.DAT to QRVN5.DAT.
std::vector<std::string> ImportFileNames();

// Copies QRVNGEN and the shipped import files from the ready folder into dir.
void CopyGenerator(const std::filesystem::path& dir);

}  // namespace qrvn::testing
