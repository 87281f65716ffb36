/*
 * Checks how messages are formed. ProgramMessage joins program, place and text with ": ", and
 * ShownArgument escapes arguments according to the locale's charset. ReportEndingFailure prints a
 * store error's cause after its message and returns status 1.
 */
#include "cmdline/program_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "cmdline/usage_error.h"
#include "store/store_error.h"

namespace qrvn::cmdline {
namespace {

TEST(ProgramMessage, NamesTheProgramAndThePlace) {
    EXPECT_EQ(ProgramMessage("qrvs", "/var/lib/quorvane/QRVN.DBZ", "Database needs repair"),
              "qrvs: /var/lib/quorvane/QRVN.DBZ: Database needs repair");
    // An empty place is left out together with its separator.
    EXPECT_EQ(ProgramMessage("qrvngen", "", "File not found"), "qrvngen: File not found");
}

TEST(ShownArgument, EscapesWhatCouldActOnTheTerminal) {
    struct Case {
        const char* locale;
        std::string argument;
        std::string shown;
    };
    // Under C.UTF-8, Latin-1 characters in UTF-8 pass, while controls and anything beyond U+00FF
    // are escaped byte by byte. Under C, 0xE9 passes as one character and 0x9B is still escaped.
    const Case cases[] = {
        {"C.UTF-8", "--colour", "--colour"},
        {"C.UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},                   // Latin-1 in UTF-8 stays
        {"C.UTF-8", "\x1B[2J\xC2\x9B", "\\x1B[2J\\x9B"},              // C0 and C1 controls
        {"C.UTF-8", "\xC5\x81" "a\xFF", "\\xC5\\x81" "a\\xFF"},       // beyond Latin-1, no UTF-8
        {"C", "caf\xE9\x9B", "caf\xE9\\x9B"},
    };
    for (const Case& c : cases) {
        // LC_ALL is set because it is consulted first and overrides LC_CTYPE and LANG.
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(ShownArgument(c.argument), c.shown) << c.locale << ' ' << c.argument;
    }
    unsetenv("LC_ALL");
}

TEST(ReportEndingFailure, GivesAStoreErrorsCauseAfterItsMessageAndStatusOne) {
    struct Case {
        std::function<void()> failure;
        std::string said;
    };
    const Case cases[] = {
        {[] { throw StoreError(StoreCode::NeedsRepair, "the table \"QorvInfo\" has a trigger \"audit\""); },
         "qrvs: QRVN.DBZ: Database needs repair: the table \"QorvInfo\" has a trigger \"audit\"\n"},
        {[] { throw StoreError(StoreCode::NeedsRepair); }, "qrvs: QRVN.DBZ: Database needs repair\n"},
        // A cause is shown as any message is: no control character reaches the terminal.
        {[] { throw StoreError(StoreCode::InUse, "a program of role \"\x1B[2J\" has the table open"); },
         "qrvs: QRVN.DBZ: Database in use by another program: a program of role \"\\x1B[2J\" has the table open\n"},
        {[] { throw std::runtime_error("Permission denied"); }, "qrvs: Permission denied\n"},
    };
    setenv("QRVN_DATABASE", "", 1);  // the database is the file named
    setenv("LC_ALL", "C.UTF-8", 1);
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        int status = 0;
        try {
            c.failure();
        } catch (const std::exception& failure) {
            // The lambda supplies the database name shown as the place; the runtime_error case
            // gets no place in its message.
            status = ReportEndingFailure("qrvs", failure, [] { return std::string("QRVN.DBZ"); });
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(status, 1);
    }
    // Unset afterwards so that later tests do not inherit this locale or database setting.
    unsetenv("LC_ALL");
    unsetenv("QRVN_DATABASE");
}

}  // namespace
}  // namespace qrvn::cmdline
