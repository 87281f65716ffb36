/*
 * Drives QRVN inside a tmux session by sending the keys a user would press and reading the screen
 * text back. The constructor starts it through sh so that qrvn.pid names the process that Kill
 * later signals. Add, Update, Delete, Reindex and Close only send keys and return at once; a test
 * learns that an edit is finished by calling ShownCount afterwards, whose box the program opens
 * only after handling the keys typed before it.
 */
#include "tests/faults/qrvn_driver.h"

#include <signal.h>


#include "tests/support/fixture.h"

namespace qrvn::testing {

namespace {

using namespace std::chrono_literals;

// Menu paths from F10, picked by how many Down or Right presses follow, so each one depends on the
// order of the menu items.
const std::vector<std::string> RecordCountItem = {"F10",  "Down", "Down", "Down", "Down",
                                                  "Down", "Down", "Down", "Enter"};
const std::vector<std::string> ConfirmDeletionItem = {"F10", "Down", "Down", "Down", "Enter", "Enter"};
const std::vector<std::string> ReindexItem = {"F10", "Right", "Right", "Right", "Enter"};

}  // namespace

std::string TypedRow::Record() const { return RecordOf(zip + "|" + state + "|" + city + "|" + areaCode).Bytes(); }

// exec replaces the shell in the same process, so the pid that $$ wrote to qrvn.pid is QRVN's own.
QrvnDriver::QrvnDriver(const std::filesystem::path& dir, const std::filesystem::path& program)
    : dir_(dir),
      session_(std::make_unique<TmuxSession>("sh -c 'echo $$ > qrvn.pid; exec " + program.string() + "'", dir)) {
    // The window is shown once the start-up has read and shown the first record.
    started_ = session_->WaitFor("Quorvane v1.00");
}

bool QrvnDriver::ClearAndType(const TypedRow& row) {
    session_->SendKeys({"C-c"});
    // Typed in the boxes' focus order from the city box, with Tab moving on after each field.
    for (const std::string* field : {&row.city, &row.state, &row.zip, &row.areaCode}) {
        session_->SendText(*field);
        session_->SendKeys({"Tab"});
    }
    // Tab from the area code box passes Previous and Next back to the city box.
    session_->SendKeys({"Tab", "Tab"});
    // Checks the first and last fields typed, which show only once their keys have been handled.
    return session_->WaitFor(row.city) && session_->WaitFor(row.areaCode);
}

void QrvnDriver::Add() { session_->SendKeys({"C-a"}); }

void QrvnDriver::Update() { session_->SendKeys({"C-u"}); }

void QrvnDriver::Delete() { session_->SendKeys(ConfirmDeletionItem); }

void QrvnDriver::Reindex() {
    session_->SendKeys(ReindexItem);
    // When Proceed? never appears within the wait, nothing more is sent and the reindex is left
    // unanswered.
    if (session_->WaitFor("Proceed?")) session_->SendKeys({"Enter"});  // Yes has the focus
}

std::optional<long> QrvnDriver::ShownCount() {
    session_->SendKeys(RecordCountItem);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls in 100ms slices so that an ended program is noticed at once instead of after the whole
    // 10s.
    while (!session_->WaitFor("Database Record Count", 100ms)) {
        if (std::chrono::steady_clock::now() > deadline || session_->WaitForExit(1ms)) return std::nullopt;
    }
    // The box says " <count> records".
    const std::string screen = session_->ScreenText();
    const std::size_t end = screen.find(" records");
    if (end == std::string::npos) return std::nullopt;
    // For a screen holding "... 3 records", end points at " records", rfind finds the blank before
    // 3, and the substring parsed is "3".
    const std::size_t start = screen.rfind(' ', end - 1) + 1;
    return std::stol(screen.substr(start, end - start));
}

void QrvnDriver::CloseBox() { session_->SendKeys({"Enter"}); }

bool QrvnDriver::StatusEmpty() {
    const std::string screen = session_->ScreenText();
    // The whole screen is searched, so one of these words inside a shown field also counts as a
    // status.
    for (const char* status : {"Adding", "Updating", "Deleting", "EOF", "BOF"}) {
        if (screen.find(status) != std::string::npos) return false;
    }
    return true;
}

void QrvnDriver::Close() { session_->SendKeys({"M-F4"}); }

void QrvnDriver::Kill() {
    SignalProcessIn(dir_ / "qrvn.pid", SIGKILL);
    // Waits until the session reports the exit, so the caller's next step comes after the kill.
    session_->WaitForExit();
}

std::optional<int> QrvnDriver::ExitStatus() {
    // A program still running after 20s gives nothing rather than a status.
    if (!session_->WaitForExit(20s)) return std::nullopt;
    return session_->ExitStatus();
}

}  // namespace qrvn::testing
