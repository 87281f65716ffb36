/*
 * Tests ZipAsWritten, which reads a zip code the way spreadsheets store it into five digits, or
 * gives nothing.
 */
#include "search_text/zip_as_written.h"

#include <gtest/gtest.h>

namespace qrvn::search_text {
namespace {

TEST(ZipAsWritten, ReadsZipCodesAsSpreadsheetsWriteThem) {
    struct Case {
        std::string written;
        std::optional<std::string> zip;
    };
    // Digits dropped from the front are padded back with zeros, so "501" becomes "00501". A
    // four-digit extension is dropped, with or without its hyphen: "5011234" is seven digits, read
    // as 501 plus 1234. A ".0" fraction is accepted only with digits before it. Outer blanks are
    // trimmed, inner ones are refused.
    const Case cases[] = {
        {"49085", "49085"},
        {"501", "00501"},
        {"1", "00001"},
        {"  02134 ", "02134"},
        {"49085-1234", "49085"},
        {"501-1234", "00501"},
        {"490851234", "49085"},
        {"5011234", "00501"},
        {"49085.0", "49085"},
        {"501.0", "00501"},
        // No zip code.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"4908A", std::nullopt},
        {"49085-123", std::nullopt},
        {"49085-12345", std::nullopt},
        {"490851-1234", std::nullopt},
        {"-1234", std::nullopt},
        {"4908512345", std::nullopt},
        {"49 085", std::nullopt},
        {"+49085", std::nullopt},
        {"49085.5", std::nullopt},
        {".0", std::nullopt},
    };
    // The optionals are compared whole, so a code where none is expected, or none where one is
    // expected, fails.
    for (const Case& c : cases) EXPECT_EQ(ZipAsWritten(c.written), c.zip) << '[' << c.written << ']';
}

}  // namespace
}  // namespace qrvn::search_text
