#pragma once
// What the installed commands should answer, taken from the shipped source text
// data/us-zipcodes.txt (ZIP|ST|CITY|AC lines), the same rows the import files hold.

#include <string>
#include <vector>

#include "tests/support/support.h"

namespace qrvn::testing {

struct SourceRow {
    std::string zipCode, state, city, areaCode;
};

// Every row of the source text, in its order (ascending zip codes).
std::vector<SourceRow> SourceRows();

// Checks the plain (piped) output of QRVS for "city, state", both in capitals, where
// only one city of the state begins with city: exit status 0, the zip codes and area
// codes of that city's source rows listed in zip code order, then "No More Matches
// Found".
void ExpectQrvsListing(const ProcessResult& result, const std::string& city, const std::string& state);

}  // namespace qrvn::testing
