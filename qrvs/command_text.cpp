/*
 * Turns the program's arguments into the database's stored text, then joins them into one
 * capitalized, trimmed command text.
 */
#include "qrvs/command_text.h"

#include "search_text/letters.h"

namespace qrvn::quick {

using search_text::TrimBlanks;

std::optional<std::vector<std::string>> StoredArguments(const std::vector<std::string>& arguments,
                                                        term::Charset charset) {
    std::vector<std::string> stored;
    for (const std::string& argument : arguments) {
        std::optional<std::string> text = term::StoredText(argument, charset);
        // One argument that cannot be converted empties the whole result, so no partial list is
        // returned.
        if (!text) return std::nullopt;
        stored.push_back(std::move(*text));
    }
    return stored;
}

std::string CommandText(const std::vector<std::string>& arguments) {
    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += arguments[i];
    }
    // Capitalizing comes before trimming: arguments "  Lansing" and "mi" join to "  Lansing mi",
    // then become "LANSING MI".
    return TrimBlanks(term::Capitals(joined));
}

}  // namespace qrvn::quick
