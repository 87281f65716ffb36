// The single entry report, printed through a stand-in lp found first on PATH.

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/qrvn/app/app_test.h"

namespace qrvn::testing {
namespace {

class ReportTest : public AppTest {
protected:
    ReportTest() : previousPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        std::filesystem::create_directory(dir / "bin");
        setenv("PATH", ((dir / "bin").string() + ":" + previousPath_).c_str(), 1);
    }
    ~ReportTest() override { setenv("PATH", previousPath_.c_str(), 1); }

    // An lp that records its arguments and the bytes it is given, then exits with status.
    void InstallLp(int status) {
        const std::filesystem::path lp = dir / "bin" / "lp";
        std::ofstream(lp) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "lp-args").string() << "'\ncat > '"
                          << (dir / "printed").string() << "'\nexit " << status << "\n";
        chmod(lp.c_str(), 0755);
    }
    // Only this test's own folder on PATH: no lp at all.
    void HideEveryLp() { setenv("PATH", (dir / "bin").c_str(), 1); }

    std::string FileText(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string previousPath_;
};

TEST_F(ReportTest, PrintsTheRecordBufferAsPlainTextQuietly) {
    StartWith({ReportedRow, "49224|MI|ALBION|517"});
    InstallLp(0);
    Choose("mnuClearForm");  // the report prints the buffer, not the boxes
    Choose("mnuSingleRpt");
    EXPECT_EQ(FileText("printed"), ReportOfReportedRow);
    EXPECT_EQ(FileText("lp-args"), "-s\n-o\ndocument-format=text/plain\n");
    EXPECT_TRUE(dialogs.Asked().empty());
    EXPECT_EQ(OnWindow(), "|||");
}

TEST_F(ReportTest, ControlCharactersOfARowReachThePrinterAsVisibleEscapes) {
    StartWith({"49001|\x07\x07|EVIL\x1b[2J\x9b" "1\x0c|269"});
    InstallLp(0);
    Choose("mnuSingleRpt");
    const std::string printed = FileText("printed");
    EXPECT_NE(printed.find("City.......:  EVIL\\x1B[2J\\x9B1\\x0C" + std::string(14, ' ') + "\r\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("State......:  \\x07\\x07\r\n"), std::string::npos) << printed;
    std::string controls;
    for (const char c : printed)
        if (static_cast<unsigned char>(c) < 0x20 || (static_cast<unsigned char>(c) >= 0x7F && static_cast<unsigned char>(c) < 0xA0))
            controls += c;
    EXPECT_EQ(controls, "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\f\r\n");  // the report's own alone
}

TEST_F(ReportTest, Latin1LettersArePrintedInUtf8) {
    StartWith({"81212|CO|CA\xd1ON CITY|719"});
    InstallLp(0);
    Choose("mnuSingleRpt");
    EXPECT_NE(FileText("printed").find("City.......:  CA\xc3\x91ON CITY" + std::string(15, ' ') + "\r\n"),
              std::string::npos);
}

TEST_F(ReportTest, FiveDigitZipCodeIsPrintedWithItsBlanks) {
    StartWith({"49224|MI|ALBION|517"});
    InstallLp(0);
    Choose("mnuSingleRpt");
    EXPECT_NE(FileText("printed").find("Zip Code...:  49224     \r\n"), std::string::npos);
}

struct PrinterFailure {
    std::string name;
    bool lpInstalled;
};

void PrintTo(const PrinterFailure& tested, std::ostream* out) { *out << tested.name; }

class ReportFailureTest : public ReportTest, public ::testing::WithParamInterface<PrinterFailure> {};

TEST_P(ReportFailureTest, SaysSoAndChangesNothing) {
    StartWith(SampleRows);
    if (GetParam().lpInstalled) {
        InstallLp(1);
    } else {
        HideEveryLp();
    }
    Choose("mnuNext");
    const std::string window = OnWindow();
    dialogs.Answer(forms::AnswerOk);
    Choose("mnuSingleRpt");
    const Box saidSo = {"OK", "The report was not printed: no printer or print spooler took it.", ""};
    EXPECT_EQ(Boxes(), std::vector<Box>{saidSo});
    EXPECT_EQ(OnWindow(), window);
    EXPECT_EQ(Status(), "");
    Choose("mnuNext");
    EXPECT_EQ(OnWindow(), "45701|OH|ATHENS|740");
}

INSTANTIATE_TEST_SUITE_P(Printer, ReportFailureTest,
                         ::testing::Values(PrinterFailure{"LpRefuses", true}, PrinterFailure{"NoLp", false}),
                         NamedCase());

// The real lp, told to use a scheduler that is not there (a socket no one listens on).
TEST_F(ReportTest, NoSchedulerGivesTheNotPrintedBox) {
    StartWith(SampleRows);
    if (access("/usr/bin/lp", X_OK) != 0) {
        if (InCi()) FAIL() << "lp is not installed (scripts/install-deps.sh installs cups-client)";
        GTEST_SKIP() << "lp is not installed";
    }
    setenv("CUPS_SERVER", (dir / "no-scheduler.sock").c_str(), 1);
    Script({forms::AnswerOk});
    Choose("mnuSingleRpt");
    unsetenv("CUPS_SERVER");
    EXPECT_EQ(Boxes(), (std::vector<Box>{{"OK", "The report was not printed: no printer or print spooler took it.", ""}}));
}

}  // namespace
}  // namespace qrvn::testing
