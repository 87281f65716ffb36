#include "cmdline/program_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cmdline/usage_error.h"

namespace qrvn::cmdline {
namespace {

TEST(ProgramMessage, NamesTheProgramAndThePlace) {
    EXPECT_EQ(ProgramMessage("qrvs", "/var/lib/quorvane/QRVN.DBZ", "Database needs repair"),
              "qrvs: /var/lib/quorvane/QRVN.DBZ: Database needs repair");
    EXPECT_EQ(ProgramMessage("qrvngen", "", "File not found"), "qrvngen: File not found");
}

TEST(ShownArgument, EscapesWhatCouldActOnTheTerminal) {
    struct Case {
        const char* locale;
        std::string argument;
        std::string shown;
    };
    const Case cases[] = {
        {"C.UTF-8", "--colour", "--colour"},
        {"C.UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},                   // Latin-1 in UTF-8 stays
        {"C.UTF-8", "\x1B[2J\xC2\x9B", "\\x1B[2J\\x9B"},              // C0 and C1 controls
        {"C.UTF-8", "\xC5\x81" "a\xFF", "\\xC5\\x81" "a\\xFF"},       // beyond Latin-1, no UTF-8
        {"C", "caf\xE9\x9B", "caf\xE9\\x9B"},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(ShownArgument(c.argument), c.shown) << c.locale << ' ' << c.argument;
    }
    unsetenv("LC_ALL");
}

}  // namespace
}  // namespace qrvn::cmdline
