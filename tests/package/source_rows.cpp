/*
 * Reads the shipped source text into rows and checks qrvs output against them. SourceRows splits
 * each line at bars into four fields. ExpectQrvsListing reads the whole text again on every call,
 * keeps the rows whose state matches and whose city begins with the given city, and compares their
 * zip and area codes with those taken from the matching output lines.
 */
#include "tests/package/source_rows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qrvn::testing {

std::vector<SourceRow> SourceRows() {
    std::ifstream text(std::string(QRVN_SOURCE_DIR) + "/data/us-zipcodes.txt");
    std::vector<SourceRow> rows;
    std::string line;
    while (std::getline(text, line)) {
        // The CR of a CRLF line is dropped, so the area code does not end in '\r'. A line with
        // fewer than four fields leaves the later fields empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        SourceRow row;
        std::getline(fields, row.zipCode, '|');
        std::getline(fields, row.state, '|');
        std::getline(fields, row.city, '|');
        std::getline(fields, row.areaCode, '|');
        rows.push_back(row);
    }
    return rows;
}

void ExpectQrvsListing(const ProcessResult& result, const std::string& city, const std::string& state) {
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A listed line ends in the zip code and the area code, blank-separated.
    std::vector<std::string> listed;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        // Only output lines that begin with the state, two blanks and the city count.
        if (line.rfind(state + "  " + city, 0) != 0) continue;
        std::istringstream words(line);
        std::vector<std::string> all;
        for (std::string word; words >> word;) all.push_back(word);
        // A matching line holds at least the state and city words, so all has two or more entries
        // and all.size() - 2 is never out of range.
        listed.push_back(all[all.size() - 2] + " " + all.back());
    }
    std::vector<std::string> expected;
    for (const SourceRow& row : SourceRows()) {
        if (row.state == state && row.city.rfind(city, 0) == 0) expected.push_back(row.zipCode + " " + row.areaCode);
    }
    ASSERT_FALSE(expected.empty()) << "the source text has no " << city << ", " << state;
    EXPECT_EQ(listed, expected) << result.out;
    EXPECT_NE(result.out.find("    No More Matches Found"), std::string::npos) << result.out;
}

}  // namespace qrvn::testing
