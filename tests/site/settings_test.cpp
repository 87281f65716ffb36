// The settings file of an installation: its one key, and the checks it shares with the
// layout file.

#include "site/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "site/site_error.h"
#include "tests/support/support.h"

namespace qrvn::site {
namespace {

namespace fs = std::filesystem;

// Each test writes its settings file in a scratch folder of its own and passes that folder to
// ReadSettings beside the file.
class SettingsTest : public ::testing::Test {
protected:
    fs::path File() const { return scratch / "quorvane.conf"; }
    // The mode is applied by chmod after writing, so the umask cannot narrow it; the file is then
    // read back.
    Settings Read(const std::string& text, mode_t mode = 0644) const {
        std::ofstream(File()) << text;
        ::chmod(File().c_str(), mode);
        return ReadSettings(File(), scratch.Path());
    }
    // Returns the code of the SiteError thrown; when nothing is thrown it records a failure and
    // returns Unreadable, which no test expects.
    SiteCode RefusalOf(const std::string& text, mode_t mode = 0644) const {
        try {
            Read(text, mode);
        } catch (const SiteError& failure) {
            return failure.Code();
        }
        ADD_FAILURE() << "the settings file was accepted";
        return SiteCode::Unreadable;
    }

    testing::ScratchDir scratch;
};

TEST_F(SettingsTest, AMissingFileHasNoSettings) {
    // No file is written here, so ReadSettings returns settings with no database instead of
    // throwing.
    EXPECT_FALSE(ReadSettings(File(), scratch.Path()).database.has_value());
}

TEST_F(SettingsTest, TheDatabaseLineKeepsEverythingAfterItsFirstEqualsSign) {
    // Only the first "=" splits key from value, so the value keeps the "=" signs of its connection
    // parameters.
    const Settings settings = Read("# the office's server\n\ndatabase=host=db.example.org dbname=quorvane\n");
    EXPECT_EQ(settings.database, "host=db.example.org dbname=quorvane");
    // An empty value stays an empty string, which differs from an absent key.
    EXPECT_EQ(Read("database=\n").database, "");
    // Several hosts, for libpq to try in turn, as written.
    for (const std::string hosts : {"host=db1,db2 port=5432,5433 dbname=quorvane target_session_attrs=read-write",
                                    "postgresql://db1:5432,db2:5433/quorvane?target_session_attrs=prefer-standby"}) {
        EXPECT_EQ(Read("database=" + hosts + "\n").database, hosts);
    }
}

TEST_F(SettingsTest, BlanksAroundTheEqualsSignIndentedCommentsAndWindowsLineEndsAreRead) {
    const struct {
        const char* text;
        const char* database;
    } cases[] = {
        {"database = host=db.example.org dbname=quorvane\n", "host=db.example.org dbname=quorvane"},
        {"  # the office's server\n\t\ndatabase\t=\tdbname=quorvane  \n", "dbname=quorvane"},
        {"database=dbname=quorvane\r\n", "dbname=quorvane"},
        {"database =  \n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Blanks and tabs around key and value and a trailing carriage return are trimmed;
        // indented comments and lines of only whitespace are skipped.
        EXPECT_EQ(Read(c.text).database, c.database);
    }
}

TEST_F(SettingsTest, UnknownOrRepeatedKeysAndAnUnsafeFileAreRefused) {
    // A misspelt key, a repeated key and a line without "=" are Malformed; a file that others can
    // write (0666) is Unsafe even when its text is good.
    EXPECT_EQ(RefusalOf("databse=dbname=quorvane\n"), SiteCode::Malformed);
    EXPECT_EQ(RefusalOf("database=a\ndatabase=b\n"), SiteCode::Malformed);
    EXPECT_EQ(RefusalOf("database\n"), SiteCode::Malformed);
    EXPECT_EQ(RefusalOf("database=dbname=quorvane\n", 0666), SiteCode::Unsafe);
}

}  // namespace
}  // namespace qrvn::site
