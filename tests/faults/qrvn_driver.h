#pragma once
// QRVN in a terminal (tmux, 80x25) in a folder, driven through its keys as a user
// drives it, and killed or watched as it ends.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/support.h"

namespace qrvn::testing {

// One zip code table row as the user types it into the four field boxes.
struct TypedRow {
    std::string city;
    std::string state;
    std::string zip;  // at most five characters, as the zip code box keeps
    std::string areaCode;

    // The record that Add or Update writes from it.
    std::string Record() const;
};

class QrvnDriver {
public:
    // Starts program (QRVN) in folder dir, where its database lies, and waits until the
    // window shows its first record; Started() tells whether it did.
    QrvnDriver(const std::filesystem::path& dir, const std::filesystem::path& program);

    bool Started() const { return started_; }
    // Data > Clear Form, then the four boxes typed from city on (where the focus is at
    // start-up); waits until the typed city shows.
    bool ClearAndType(const TypedRow& row);
    // Data > Add, Data > Update, Data > Delete > Confirm Deletion.
    void Add();
    void Update();
    void Delete();
    // Utils > Reindex the Databases, answered Yes; returns at once.
    void Reindex();
    // Opens Data > Record Count after whatever was typed before, so that the box shows
    // only once every earlier command is done: the count it shows, or nothing when no
    // box came (the program ended).
    std::optional<long> ShownCount();
    // Closes the message box on the screen.
    void CloseBox();
    // True when the status line is empty: no "Adding", "Updating", "Deleting", "EOF"
    // or "BOF" anywhere on the screen.
    bool StatusEmpty();
    // Closes the window (Alt+F4), which ends the program.
    void Close();
    // Ends the program with SIGKILL and waits until it is gone.
    void Kill();
    // Waits for the program to end by itself; its exit status, or nothing on timeout.
    std::optional<int> ExitStatus();
    std::string Screen() { return session_->ScreenText(); }
    // Waits until the screen shows text; false on timeout.
    bool WaitFor(const std::string& text) { return session_->WaitFor(text); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<TmuxSession> session_;
    bool started_ = false;
};

}  // namespace qrvn::testing
