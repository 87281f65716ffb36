/*
 * Runs one form on the terminal and answers its message and input boxes. Run owns the main loop:
 * it paints and sends each key or click to the form or its menus until the form ends. RunDialog
 * runs a nested loop for one dialog while the window stays painted beneath it. A single static
 * Session serves both entry points, so dialogs reach the running form.
 */
#include "forms/run_window.h"

#include <iostream>
#include <stdexcept>

#include "forms/curses_terminal.h"
#include "forms/dialog_box.h"
#include "forms/screen.h"
#include "forms/window_input.h"

namespace qrvn::forms {

namespace {

// What the terminal shows: the running window, its open menus and the open dialog.
class Session final : public Dialogs {
public:
    int MessageBox(const std::string& message, int buttons, const std::string& title) override {
        DialogBox box = MakeMessageBox(message, buttons, title);
        return RunDialog(box).code;
    }

    std::string InputBox(const std::string& prompt, const std::string& title) override {
        DialogBox box = MakeInputBox(prompt, title);
        return RunDialog(box).text;
    }

    // The terminal's contents are lost while lent, so the whole screen is painted again
    // afterwards.
    void LendTerminal(const std::function<void()>& run) override {
        RequireRunning();
        terminal_.Lend(run);
        Paint();
    }

    // Changes made before Run starts the terminal, or after it stops, paint nothing.
    void WindowChanged() override {
        if (terminal_.Started()) Paint();
    }

    // Returns 1 when the terminal cannot start and 0 when the form ends. An ending signal gives
    // 128 plus its number, the exit status a shell reports for a killed program.
    int Run(Form& form, const std::function<void()>& onEnd) {
        std::string message;
        if (!terminal_.Start(message)) {
            std::cerr << message << '\n';
            return 1;
        }
        form_ = &form;
        try {
            form.Load();
            // Load may end the form already, in which case the window is never shown and the loop
            // never runs.
            if (!form.Ended()) form.ShowWindow();
            while (!form.Ended()) {
                Paint();
                const Key key = terminal_.NextKey([this] { Paint(); });
                if (key.kind == KeyKind::Mouse) WindowClick(form, menus_, terminal_.LastClick().row, terminal_.LastClick().column);
                else WindowKey(form, menus_, key);
            }
        } catch (const TerminalSignalled& ending) {
            End(onEnd);
            return 128 + ending.signal;
        } catch (...) {
            // The terminal is restored before any other exception goes on, and an exception from
            // onEnd is swallowed so the first one is the one passed on.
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
        if (!terminal_.Started() || form_ == nullptr) throw std::logic_error("the window is not running on the terminal");
    }

    void Paint() { terminal_.Show(PaintScreen(*form_, menus_, dialog_)); }

    // Dialogs can nest. dialog_ points at the innermost one while it runs, and Restore puts the
    // outer one back on return or exception, so painting never uses a box that has gone.
    DialogAnswer RunDialog(DialogBox& box) {
        RequireRunning();
        DialogBox* const outer = dialog_;
        dialog_ = &box;
        struct Restore {
            DialogBox*& open;
            DialogBox* outer;
            ~Restore() { open = outer; }
        } restore{dialog_, outer};
        for (;;) {
            Paint();
            const Key key = terminal_.NextKey([this] { Paint(); });
            const std::optional<DialogAnswer> answer =
                key.kind == KeyKind::Mouse ? DialogClick(box, terminal_.LastClick().row, terminal_.LastClick().column)
                                           : DialogKey(box, key);
            if (answer) return *answer;
        }
    }

    // The terminal is stopped before onEnd runs, so onEnd finds it back in its normal mode.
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

Session& TheSession() {
    static Session session;
    return session;
}

}  // namespace

Dialogs& TerminalDialogs() { return TheSession(); }

int RunWindow(Form& form, const std::function<void()>& onEnd) { return TheSession().Run(form, onEnd); }

}  // namespace qrvn::forms
