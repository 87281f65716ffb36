#pragma once
// Reading a file of the installation that decides where the programs read, write or
// connect (the layout file, the settings file): refused unless it is safe to trust,
// since root runs the programs too.
//
// Safe to trust: a plain file (not reached through a symbolic link, not a FIFO or a
// device), owned by root or by the owner of the program folder, writable by its owner
// alone. Its lines are "key=value"; empty lines and lines that begin with "#" are
// skipped.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qrvn::site {

// The text of file, checked as above against programFolder's owner; nothing when the file
// does not exist. what names the kind of file in a message ("a layout file"). Throws
// SiteError: Unreadable, Unsafe, or Malformed when the file is larger than largest.
std::optional<std::string> ReadTrustedFile(const std::filesystem::path& file,
                                           const std::filesystem::path& programFolder, std::size_t largest,
                                           const char* what);

// One "key=value" line of such a file.
struct KeyValueLine {
    std::string where;  // "line N: ", to begin a message about the line
    std::string_view key;
    std::string_view value;
};

// Whether blanks, tabs and a carriage return at the ends of a line, its key and its value
// are dropped (a file people write by hand) or kept as part of them (a file written by
// the installation, whose paths are taken as written).
enum class Blanks { Kept, Dropped };

// The key=value lines of text, the file named name (for messages); empty lines and lines
// whose first character (past the blanks, where they are dropped) is "#" are skipped. A
// line without "=" throws SiteError (Malformed).
std::vector<KeyValueLine> KeyValueLines(std::string_view text, const std::string& name, Blanks blanks);

}  // namespace qrvn::site
