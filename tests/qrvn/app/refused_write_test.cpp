// A user who may read the database but not write it: Add, Update, Delete and the
// reindex are refused with the store's message in a box, and the window stays as it
// was, ready for the next command.

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "store/store.h"
#include "tests/qrvn/app/app_test.h"
#include "tests/support/fixture.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;

// Takes away this process's right to write folder and its files, as long as it lives:
// root becomes the user nobody (effective ids only, so it can come back); another user
// takes the write bits off.
class ReaderOnly {
public:
    explicit ReaderOnly(const fs::path& folder) : folder_(folder), root_(geteuid() == 0) {
        SetModes(root_ ? 0755 : 0555, root_ ? 0644 : 0444);
        if (root_ && (setegid(65534) != 0 || seteuid(65534) != 0)) failure_ = "cannot become the user nobody";
    }
    ~ReaderOnly() {
        if (root_) {
            if (seteuid(0) != 0 || setegid(0) != 0) std::abort();  // the rest of the run needs root back
        }
        SetModes(0755, 0644);
    }
    ReaderOnly(const ReaderOnly&) = delete;
    ReaderOnly& operator=(const ReaderOnly&) = delete;
    const std::string& Failure() const { return failure_; }

private:
    void SetModes(mode_t folderMode, mode_t fileMode) const {
        for (const auto& entry : fs::directory_iterator(folder_)) ::chmod(entry.path().c_str(), fileMode);
        ::chmod(folder_.c_str(), folderMode);
    }

    fs::path folder_;
    bool root_;
    std::string failure_;
};

const Box Refusal = {"OK", StoreMessage::BadFileMode, ""};

class RefusedWriteTest : public AppTest {
protected:
    // Makes the database, takes away the right to write it, then starts the program on
    // it and shows the table's second record in zip code order.
    void StartAsReader() {
        MakeZipDatabase(dir / DatabaseFileName, SampleRows);
        reader_ = std::make_unique<ReaderOnly>(dir.Path());
        ASSERT_EQ(reader_->Failure(), "");
        Load();
        Choose("mnuNext");
    }
    ~RefusedWriteTest() override {
        CloseAll();
        reader_.reset();
    }

    std::unique_ptr<ReaderOnly> reader_;
};

struct Case {
    std::string name;
    std::vector<Answer> answers;  // before the refusal's OK
    std::function<void(forms::Form&)> prepare;  // the window before the command
    std::string menuItem;
};

void PrintTo(const Case& tested, std::ostream* out) { *out << tested.name; }

class RefusedWriteCases : public RefusedWriteTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RefusedWriteCases, ShowTheStoresMessageAndLeaveTheWindowAsItWas) {
    StartAsReader();
    const Case& tested = GetParam();
    tested.prepare(form);
    const std::string window = OnWindow(), buffer = InBuffer(), status = Status();
    const std::vector<std::string> rows = TableRows();

    Script(tested.answers);
    dialogs.Answer(forms::AnswerOk);
    Choose(tested.menuItem);

    EXPECT_EQ(Boxes().back(), Refusal);
    EXPECT_EQ(dialogs.Unanswered(), 0u);
    EXPECT_EQ(OnWindow(), window);
    EXPECT_EQ(InBuffer(), buffer);
    EXPECT_EQ(Status(), status);
    EXPECT_EQ(TableRows(), rows);
    EXPECT_EQ(IndexCalled("AreaCode"), "AreaCode") << "the generator's index, not rebuilt";
    // The window goes on from where it stood.
    EXPECT_FALSE(form.Ended());
    Choose("mnuNext");
    EXPECT_EQ(OnWindow(), "45701|OH|ATHENS|740");
}

const Case Cases[] = {
    {"Add",
     {},
     [](forms::Form& window) {
         window.Choose("mnuClearForm");
         window.SetText("txtCity", "KALAMAZOO");
         window.SetText("txtZipCode", "49001");
     },
     "mnuAdd"},
    {"Update", {}, [](forms::Form& window) { window.SetText("txtCity", "ATHENS TOWNSHIP"); }, "mnuEdit"},
    {"Delete", {}, [](forms::Form&) {}, "mnuConfirmDelete"},
    {"Reindex", {forms::AnswerYes}, [](forms::Form&) {}, "mnuUtilsReindex"},
};

INSTANTIATE_TEST_SUITE_P(Commands, RefusedWriteCases, ::testing::ValuesIn(Cases), NamedCase());

}  // namespace
}  // namespace qrvn::testing
