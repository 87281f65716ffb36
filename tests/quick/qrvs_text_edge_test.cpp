// What QRVS writes of the texts it did not make itself: rows of a database that holds
// control characters (put there by a hostile or damaged import), the search text of its
// own command line, and Latin-1 letters, on a pipe and on a terminal, in a UTF-8 locale
// and a single-byte one.

#include <gtest/gtest.h>

#include <string>

#include "tests/quick/quick_fixture.h"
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
                                           "81212|CO|CA\xd1ON CITY|719"});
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

TEST_F(QrvsTextEdge, ACharacterBeyondLatin1IsRefused) {
    const ProgramLocale set("C.UTF-8");
    const ProcessResult result = Qrvs("Z\xc3\xbcrich \xe2\x82\xac, CO");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "qrvs: the search text holds a character beyond Latin-1, which the zip code table cannot hold\n");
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
