#pragma once
// Where a fuzz target puts an input that the code under test reads as a file: a folder
// of the process's own under the system's temporary folder, made on first use and
// removed when the process exits normally.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qrvn::fuzz {

// The path of name inside the process's scratch folder.
std::string ScratchPath(const std::string& name);

// Replaces the file at path with the bytes data[0..size). Aborts when it cannot: a
// fuzz run that cannot write its input would test nothing.
void WriteScratchFile(const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace qrvn::fuzz
