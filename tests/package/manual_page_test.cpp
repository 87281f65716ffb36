// The manual pages in man/: groff renders each without a warning, and each names its
// command in the form that whatis and apropos index.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;

TEST(ManualPageTest, RendersCleanlyAndNamesItsCommand) {
    for (const std::string page : {"qrvn", "qrvs", "qrvngen"}) {
        SCOPED_TRACE(page);
        const fs::path source = fs::path(QRVN_SOURCE_DIR) / "man" / (page + ".1");
        const ProcessResult rendered =
            RunProcess("/usr/bin/groff", {"-man", "-Tutf8", "-ww", "-z", source.string()}, source.parent_path());
        EXPECT_EQ(rendered.exitCode, 0);
        EXPECT_EQ(rendered.err, "");

        std::ifstream text(source);
        std::string line;
        std::getline(text, line);
        std::string title = page;
        for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(line.rfind(".TH " + title + " 1 ", 0), 0u) << line;
        while (std::getline(text, line) && line != ".SH NAME") {
        }
        std::getline(text, line);
        EXPECT_EQ(line.rfind(page + " \\- ", 0), 0u) << line;
    }
}

}  // namespace
}  // namespace qrvn::testing
