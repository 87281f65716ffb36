// The single entry report through a real CUPS scheduler that the test starts (its own
// configuration, socket and spool folder): the job is taken as a plain-text document and
// completes holding exactly the report's bytes; a queue that refuses jobs gives the
// report-not-printed box. The scheduler runs as root: without root the tests skip,
// except in CI, where they must run.

#include <optional>

#include "tests/qrvn/app/app_test.h"
#include "tests/qrvn/app/private_scheduler.h"

namespace qrvn::testing {
namespace {

const Box NotPrinted = {"OK", "The report was not printed: no printer or print spooler took it.", ""};

class PrintSpoolerTest : public AppTest {
protected:
    void SetUp() override {
        const std::string unusable = PrivateScheduler::Unusable();
        if (!unusable.empty()) {
            if (InCi()) FAIL() << unusable;
            GTEST_SKIP() << unusable;
        }
        std::filesystem::create_directory(dir / "cups");
        scheduler.emplace(dir / "cups");
    }

    std::optional<PrivateScheduler> scheduler;
};

TEST_F(PrintSpoolerTest, TheReportIsTakenAsPlainTextAndCompletesHoldingExactlyItsBytes) {
    StartWith({ReportedRow, "49224|MI|ALBION|517"});
    Choose("mnuSingleRpt");
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(scheduler->WaitForCompletion(1)) << scheduler->Log();
    EXPECT_NE(scheduler->Log().find("[Job 1] File of type text/plain queued"), std::string::npos) << scheduler->Log();
    EXPECT_EQ(scheduler->Documents(), std::vector<std::string>{ReportOfReportedRow});
}

TEST_F(PrintSpoolerTest, AStoppedQueueThatRefusesJobsGivesTheNotPrintedBox) {
    StartWith(SampleRows);
    ASSERT_EQ(scheduler->Command({"cupsdisable", "Q"}), 0);
    ASSERT_EQ(scheduler->Command({"cupsreject", "Q"}), 0);
    Script({forms::AnswerOk});
    Choose("mnuSingleRpt");
    EXPECT_EQ(Boxes(), std::vector<Box>{NotPrinted});
    EXPECT_TRUE(scheduler->Documents().empty());
}

}  // namespace
}  // namespace qrvn::testing
