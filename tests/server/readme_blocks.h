#pragma once
// The blocks of the README that a test runs as written. A block is marked by the comment
// line "<!-- server: STEP as WHO -->" right before its fence, for example
//
//   <!-- server: set-up as superuser -->
//   ```sql
//   CREATE ROLE ...
//   ```
//
// so that what the README tells a reader to run and what the test runs are one text.

#include <filesystem>
#include <string>
#include <vector>

namespace qrvn::testing {

struct ReadmeBlock {
    std::string step;      // "set-up", "backup", ...
    std::string who;       // "superuser", "owner", ...
    std::string language;  // the fence's: "sql", "sh"
    std::string text;      // the lines between the fences, each ended by a newline
};

// The marked blocks of the file, in its order. Throws std::runtime_error naming the line
// of a mark that no fenced block follows, or of a block whose fence is not closed.
std::vector<ReadmeBlock> MarkedBlocks(const std::filesystem::path& file);

// The one block of blocks marked "step as who"; throws std::runtime_error when there is
// none, or more than one.
const ReadmeBlock& BlockFor(const std::vector<ReadmeBlock>& blocks, const std::string& step, const std::string& who);

}  // namespace qrvn::testing
