/*
 * Runs a Form's window on a curses terminal through one shared Session, which paints the form, its
 * open menus and any open dialog, and sends each key or click to the window or dialog input
 * handlers. Dialogs the form opens while it runs (MessageBox, InputBox, Await) run their own key
 * loop nested inside Run's loop. Each dialog becomes dialog_ through OpenDialog, which puts back
 * the outer dialog when it ends. These calls need Run to be active, or RequireRunning throws
 * logic_error. End stops the terminal and clears the state before calling onEnd, whether the form
 * ended normally or by an exception.
 */
#include "forms/run_window.h"

#include <optional>
#include <stdexcept>
#include <thread>

#include "forms/curses_terminal.h"
#include "forms/dialog_box.h"
#include "forms/screen.h"
#include "forms/window_input.h"

namespace qrvn::forms {

namespace {

// How often a wait looks whether it is done, and how long it lasts before its notice is
// shown (most waits end before: no box flashes up).
constexpr std::chrono::milliseconds AwaitLook{50};
constexpr std::chrono::milliseconds NoticeDelay{700};

// What the terminal shows: the running window, its open menus and the open dialog.
class Session final : public Dialogs {
public:
    // RunDialog blocks until the box gives an answer; the returned code is whatever that answer
    // carries.
    int MessageBox(const std::string& message, int buttons, const std::string& title) override {
        DialogBox box = MakeMessageBox(message, buttons, title);
        return RunDialog(box).code;
    }

    std::string InputBox(const std::string& prompt, const std::string& title) override {
        DialogBox box = MakeInputBox(prompt, title);
        return RunDialog(box).text;
    }

    // The other program may draw over the whole screen, so the window is repainted once run
    // returns.
    void LendTerminal(const std::function<void()>& run) override {
        RequireRunning();
        terminal_.Lend(run);
        Paint();
    }

    // Painting is skipped before Start and while the terminal is lent, when the screen is not this
    // window's to draw.
    void WindowChanged() override {
        if (terminal_.Started() && !terminal_.Lent()) Paint();
    }

    void SoundBell() override {
        if (terminal_.Started()) terminal_.SoundBell();
    }

    // Checks done every AwaitLook until it holds (Done) or limit has passed (TimedOut). done is
    // checked before the limit, so a wait that finishes right at the limit still counts as Done.
    // After NoticeDelay a notice box appears, and any answer to it ends the wait as Cancelled.
    // With an empty notice no box is shown and keys are polled but dropped.
    AwaitEnd Await(const std::function<bool()>& done, const std::string& notice,
                   std::chrono::milliseconds limit) override {
        RequireRunning();
        const auto start = std::chrono::steady_clock::now();
        std::optional<DialogBox> box;
        // Declared after box, so it is destroyed first: dialog_ is restored before the box it may
        // point at goes away.
        const OpenDialog open(dialog_);
        for (;;) {
            if (done()) return AwaitEnd::Done;
            const std::chrono::milliseconds waited = WaitedSince(start);
            if (waited >= limit) return AwaitEnd::TimedOut;
            // Keys are not polled while lent; only the ending signal is looked at.
            if (terminal_.Lent()) {  // the keys and the screen are the other program's
                terminal_.CheckEndingSignal();
                std::this_thread::sleep_for(AwaitLook);
                continue;
            }
            // The box is made at most once per wait.
            if (!box && !notice.empty() && waited >= NoticeDelay) {
                box = MakeNoticeBox(notice);
                dialog_ = &*box;
                Paint();
            }
            const std::optional<Key> key = terminal_.PollKey([this] { Paint(); }, AwaitLook);
            // Keys pressed before the notice shows, or with no notice, are dropped.
            if (!key || !box) continue;
            const std::optional<DialogAnswer> answer = key->kind == KeyKind::Mouse
                                                           ? DialogClick(*box, terminal_.LastClick().row, terminal_.LastClick().column)
                                                           : DialogKey(*box, *key);
            // Any answer, whichever button, cancels the wait.
            if (answer) return AwaitEnd::Cancelled;
            Paint();
        }
    }

    // Returns the status of a WindowEnded thrown inside the loop, or 0 when the form reports
    // Ended. Throws TerminalUnusable with the terminal's message if the terminal cannot start.
    int Run(Form& form, const std::function<void()>& onEnd) {
        std::string message;
        if (!terminal_.Start(message)) throw TerminalUnusable(message);
        form_ = &form;
        try {
            form.Load();
            // Load may end the form at once, and then the window is never shown.
            if (!form.Ended()) form.ShowWindow();
            while (!form.Ended()) {
                Paint();
                const Key key = terminal_.NextKey([this] { Paint(); });
                if (key.kind == KeyKind::Mouse) WindowClick(form, menus_, terminal_.LastClick().row, terminal_.LastClick().column);
                else WindowKey(form, menus_, key);
            }
        } catch (const WindowEnded& ending) {
            End(onEnd);
            return ending.status;
        } catch (...) {
            // onEnd's own exceptions are swallowed here, so the exception that is rethrown is the
            // one that ended the loop.
            End([&onEnd] {
                try {
                    onEnd();
                } catch (...) {
                }
            });
            throw;
        }
        End(onEnd);
        return 0;
    }

private:
    void RequireRunning() const {
        // form_ is null after End, so dialog calls made after Run has returned throw here.
        if (!terminal_.Started() || form_ == nullptr) throw std::logic_error("the window is not running on the terminal");
    }

    // Needs form_ to be set; callers reach it only while Run is active.
    void Paint() { terminal_.Show(PaintScreen(*form_, menus_, dialog_)); }

    // The dialog shown while it lives is the one it found open when it was made.
    class OpenDialog {
    public:
        // Holds a reference to the pointer and the value it had when made; the destructor writes
        // that value back.
        explicit OpenDialog(DialogBox*& open) : open_(open), outer_(open) {}
        ~OpenDialog() { open_ = outer_; }
        OpenDialog(const OpenDialog&) = delete;
        OpenDialog& operator=(const OpenDialog&) = delete;

    private:
        DialogBox*& open_;
        DialogBox* outer_;
    };

    // Loops until the box answers. Refused input typed into an input box whose focus is 0 opens a
    // nested message box that explains the refusal, and the key never reaches the box. The nested
    // MessageBox runs its own RunDialog, whose OpenDialog makes this box current again afterwards.
    DialogAnswer RunDialog(DialogBox& box) {
        RequireRunning();
        const OpenDialog open(dialog_);
        dialog_ = &box;
        for (;;) {
            Paint();
            const Key key = terminal_.NextKey([this] { Paint(); });
            if (IsRefusedInput(key) && box.input && box.focus == 0) {
                MessageBox(RefusedInputMessage(key), ButtonsOk, "");
                continue;
            }
            const std::optional<DialogAnswer> answer =
                key.kind == KeyKind::Mouse ? DialogClick(box, terminal_.LastClick().row, terminal_.LastClick().column)
                                           : DialogKey(box, key);
            if (answer) return *answer;
        }
    }

    // The terminal is stopped first, so onEnd runs with the terminal back to normal. Clearing
    // form_ makes later dialog calls fail in RequireRunning.
    void End(const std::function<void()>& onEnd) {
        terminal_.Stop();
        form_ = nullptr;
        menus_ = MenuPath{};
        onEnd();
    }

    CursesTerminal terminal_;
    Form* form_ = nullptr;
    MenuPath menus_;
    DialogBox* dialog_ = nullptr;
};

// Built on first use and shared by both entry points, so dialogs the form opens reach the loop
// that is running.
Session& TheSession() {
    static Session session;
    return session;
}

}  // namespace

Dialogs& TerminalDialogs() { return TheSession(); }

int RunWindow(Form& form, const std::function<void()>& onEnd) { return TheSession().Run(form, onEnd); }

}  // namespace qrvn::forms
