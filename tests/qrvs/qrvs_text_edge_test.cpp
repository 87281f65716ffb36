// What QRVS writes of the texts it did not make itself: rows of a database that holds
// control characters (put there by a hostile or damaged import), the search text of its
// own command line, and Latin-1 letters, on a pipe and on a terminal, in a UTF-8 locale
// and a single-byte one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/qrvs/quick_fixture.h"
#include "tests/support/fixture.h"

namespace qrvn::testing {
namespace {

// The first control byte of output other than the line feed, as its code; -1 if none.
int FirstControlByte(const std::string& output) {
    for (const char c : output) {
        const auto code = static_cast<unsigned char>(c);
        if (code != '\n' && (code < 0x20 || (code >= 0x7F && code < 0xA0))) return code;
    }
    return -1;
}

class QrvsTextEdge : public ::testing::Test {
protected:
    QrvsTextEdge() {
        CopyProgram("QRVS", dir.Path());
        MakeZipDatabase(dir / "QRVN.DBZ", {"49001|MI|EVIL\x1b]0;owned\x07|269", "49002|MI|EVIL\x9b" "2J\x7f|269",
                                           "81212|CO|CA\xd1ON CITY|719", "81215|CO|Ca\xf1on City|719"});
    }
    ProcessResult Qrvs(const std::string& search) { return RunProcess(dir / "QRVS", {search}, dir.Path()); }

    ScratchDir dir;
};

TEST_F(QrvsTextEdge, HostileRowsComeOutAsVisibleEscapes) {
    for (const char* locale : {"C.UTF-8", "C"}) {
        const ProgramLocale set(locale);
        const ProcessResult result = Qrvs("evil, mi");
        EXPECT_EQ(result.exitCode, 0) << locale;
        EXPECT_EQ(FirstControlByte(result.out), -1) << locale << "\n" << result.out;
        EXPECT_NE(result.out.find("MI  EVIL\\x1B]0;owned\\x07"), std::string::npos) << locale << "\n" << result.out;
        EXPECT_NE(result.out.find("MI  EVIL\\x9B2J\\x7F"), std::string::npos) << locale << "\n" << result.out;
    }
}

TEST_F(QrvsTextEdge, TheSearchTextIsEchoedWithoutItsControlCharacters) {
    const ProgramLocale set("C.UTF-8");
    const ProcessResult result = Qrvs("\x1b]52;c;aGk=\x07\xc2\x9b" "2J, MI");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(FirstControlByte(result.out), -1) << result.out;
    EXPECT_NE(result.out.find("\n\\x1B]52;C;AGK=\\x07\\x9B2J, MI\n"), std::string::npos) << result.out;
}

TEST_F(QrvsTextEdge, Latin1LettersAreTypedAndShownInTheLocalesCharacters) {
    {
        const ProgramLocale set("C.UTF-8");
        const ProcessResult result = Qrvs("ca\xc3\xb1on city, co");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find("\nCA\xc3\x91ON CITY, CO\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("CO  CA\xc3\x91ON CITY                   81212"), std::string::npos) << result.out;
    }
    {
        const ProgramLocale set("C");  // single-byte: the bytes pass as the database holds them
        const ProcessResult result = Qrvs("ca\xf1on city, co");
        EXPECT_NE(result.out.find("\nCA\xd1ON CITY, CO\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("CO  CA\xd1ON CITY                   81212"), std::string::npos) << result.out;
    }
}

// A city stored in small accented letters is found by its capitals, and one stored in
// capitals by its small letters: both rows come, in zip code order, whichever case the
// search text has.
TEST_F(QrvsTextEdge, AccentedLettersMatchWhateverTheirCase) {
    struct Case {
        const char* locale;
        std::string search;
        std::string capitals;  // 81212's city as written
        std::string small;     // 81215's city as written
    };
    const Case cases[] = {
        {"C.UTF-8", "CA\xc3\x91ON CITY, CO", "CA\xc3\x91ON CITY", "Ca\xc3\xb1on City"},
        {"C.UTF-8", "Ca\xc3\xb1on City, CO", "CA\xc3\x91ON CITY", "Ca\xc3\xb1on City"},
        {"C.UTF-8", "ca\xc3\xb1on, co", "CA\xc3\x91ON CITY", "Ca\xc3\xb1on City"},
        {"C", "CA\xd1ON CITY, CO", "CA\xd1ON CITY", "Ca\xf1on City"},
        {"C", "Ca\xf1on City, CO", "CA\xd1ON CITY", "Ca\xf1on City"},
    };
    for (const Case& c : cases) {
        const ProgramLocale set(c.locale);
        const ProcessResult result = Qrvs(c.search);
        const std::string shown = std::string(c.locale) + " " + c.search + "\n" + result.out;
        EXPECT_EQ(result.exitCode, 0) << shown;
        const std::size_t first = result.out.find("CO  " + c.capitals + std::string(19, ' ') + "81212      719");
        const std::size_t second = result.out.find("CO  " + c.small + std::string(19, ' ') + "81215      719");
        ASSERT_NE(first, std::string::npos) << shown;
        ASSERT_NE(second, std::string::npos) << shown;
        EXPECT_LT(first, second) << shown;
        EXPECT_NE(result.out.find("No More Matches Found"), std::string::npos) << shown;
    }
}

// A text no row can hold is refused, saying why: a character beyond Latin-1, or bytes
// that are no UTF-8 at all (a Latin-1 terminal's letter under a UTF-8 locale), which
// are not said to be beyond Latin-1.
TEST_F(QrvsTextEdge, ATextNoRowCanHoldIsRefusedSayingWhy) {
    const std::string beyondLatin1 =
        "qrvs: the search text holds a character beyond Latin-1, which the zip code table cannot hold\n";
    const std::string noUtf8 =
        "qrvs: the search text holds bytes that are no character of the locale's character set (UTF-8)\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {{"Z\xc3\xbcrich \xe2\x82\xac, CO"}, beyondLatin1},
        {{"--zip", "8", "\xe2\x82\xac"}, beyondLatin1},
        {{"Espa\xf1ola, NM"}, noUtf8},
        {{"--state", "N\xc3", "Espa"}, noUtf8},
        {{"\xe2\x82\xac", "Espa\xf1ola, NM"}, noUtf8},
    };
    const ProgramLocale set("C.UTF-8");
    for (const Case& c : cases) {
        const ProcessResult result = RunProcess(dir / "QRVS", c.arguments, dir.Path());
        EXPECT_EQ(result.exitCode, 1) << Shown(c.arguments);
        EXPECT_EQ(result.out, "") << Shown(c.arguments);
        EXPECT_EQ(result.err, c.err) << Shown(c.arguments);
    }
}

// Nor did QRVS make the path of its own folder: a name holding control characters
// reaches standard error in escapes, in whichever message names the database.
TEST(QrvsTextEdgeOfMessages, APathWithControlCharactersComesOutAsVisibleEscapes) {
    struct Case {
        const char* database;  // the file's content; none: no file
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {nullptr, {"--zip", "49"}, " can not be located."},
        {"this is no database", {"Athens,", "MI"}, ": Database needs repair"},
    };
    const ProgramLocale set("C.UTF-8");
    for (const Case& c : cases) {
        const ScratchDir scratch;
        const std::filesystem::path dir = scratch / "x\x1b]0;owned\x07\x9b" "2J";
        std::filesystem::create_directory(dir);
        CopyProgram("QRVS", dir);
        if (c.database != nullptr) std::ofstream(dir / "QRVN.DBZ") << c.database;
        const ProcessResult result = RunProcess(dir / "QRVS", c.arguments, dir);
        EXPECT_EQ(result.exitCode, 1) << c.message;
        EXPECT_EQ(result.err, "qrvs: " + std::filesystem::canonical(scratch.Path()).string() +
                                  "/x\\x1B]0;owned\\x07\\x9B2J/QRVN.DBZ" + c.message + "\n");
    }
}

TEST_F(QrvsTextEdge, OnATerminalAHostileRowNeitherClearsTheScreenNorSetsTheTitle) {
    TmuxSession session("./QRVS Evil, MI; echo ended", dir.Path());
    ASSERT_TRUE(session.WaitFor("ended")) << session.ScreenText();
    const std::vector<std::string> screen = session.Screen();
    EXPECT_EQ(screen[3], "EVIL, MI");
    EXPECT_EQ(screen[7], "MI  EVIL\\x1B]0;owned\\x07" + std::string(15, ' ') + "49001      269");
    EXPECT_EQ(screen[8], "MI  EVIL\\x9B2J\\x7F" + std::string(21, ' ') + "49002      269");
}

}  // namespace
}  // namespace qrvn::testing
