/*
 * Reads a text file line by line for marks of the form "<!-- server: STEP as WHO -->". Each mark
 * must be followed at once by a fenced block whose opening fence names a language. The step, who,
 * language and the block's lines are collected in file order. BlockFor then picks the one block
 * for a step and a role. Every problem is thrown as std::runtime_error.
 */
#include "tests/server/readme_blocks.h"

#include <fstream>
#include <regex>
#include <stdexcept>

namespace qrvn::testing {

std::vector<ReadmeBlock> MarkedBlocks(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    // The whole line must match, and \S+ keeps blanks out of the step and the role. Being static,
    // the pattern is built once.
    static const std::regex mark(R"(<!-- server: (\S+) as (\S+) -->)");
    std::vector<ReadmeBlock> blocks;
    // number counts the lines read so far, so where names the mark's own line.
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch found;
        if (!std::regex_match(line, found, mark)) continue;
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        ReadmeBlock block{found[1], found[2], {}, {}};
        // The fence must be the very next line. A bare "```" has no language and is refused.
        if (!std::getline(in, line) || !line.starts_with("```") || line.size() == 3) {
            throw std::runtime_error(where + "no fenced block with a language follows the mark");
        }
        ++number;
        block.language = line.substr(3);
        bool closed = false;
        while (std::getline(in, line)) {
            ++number;
            // Only a line that is exactly "```" closes the block. Each line is kept with a "\n"
            // after it, and an empty block gives empty text. Inner lines are consumed here, so a
            // mark inside a block is read as text.
            if (line == "```") {
                closed = true;
                break;
            }
            block.text += line + "\n";
        }
        if (!closed) throw std::runtime_error(where + "the block is never closed");
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// A second match throws even when both blocks are alike. The reference returned points into
// blocks, so it lasts only as long as that vector.
const ReadmeBlock& BlockFor(const std::vector<ReadmeBlock>& blocks, const std::string& step, const std::string& who) {
    const ReadmeBlock* chosen = nullptr;
    for (const ReadmeBlock& block : blocks) {
        if (block.step != step || block.who != who) continue;
        if (chosen != nullptr) throw std::runtime_error("two blocks marked \"" + step + " as " + who + "\"");
        chosen = &block;
    }
    if (chosen == nullptr) throw std::runtime_error("no block marked \"" + step + " as " + who + "\"");
    return *chosen;
}

}  // namespace qrvn::testing
