#include "search_text/closest_names.h"

#include <algorithm>
#include <map>

namespace qrvn::search_text {

std::size_t SpellingDistance(std::string_view a, std::string_view b) {
    // One row of the table of distances at a time: row[j] is the distance between the
    // letters of a so far and the first j letters of b.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> ClosestNames(std::string_view typed, const std::vector<std::string>& names, std::size_t most) {
    const std::size_t within = std::max<std::size_t>(2, typed.size() / 3);
    std::multimap<std::size_t, const std::string*> near;  // by distance, in names' order among equals
    for (const std::string& name : names) {
        const std::size_t distance = SpellingDistance(typed, name);
        if (distance > within) continue;
        const bool seen = std::any_of(near.begin(), near.end(), [&name](const auto& found) { return *found.second == name; });
        if (!seen) near.emplace(distance, &name);
    }
    std::vector<std::string> closest;
    for (auto found = near.begin(); found != near.end() && closest.size() < most; ++found) closest.push_back(*found->second);
    return closest;
}

}  // namespace qrvn::search_text
