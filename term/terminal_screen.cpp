// A terminal: ANSI control sequences out, keys in one at a time.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "src/screens.h"
#include "term/keyboard_mode.h"

namespace qrvn::term {

namespace {

class TerminalScreen final : public TextScreen {
public:
    TerminalScreen(Charset charset, Keyboard keyboard, Cursor cursor)
        : TextScreen(charset, "\r\n"), source_(keyboard), cursor_(cursor) {}

    ~TerminalScreen() override {
        Flush();  // before the mode goes back, as the program wrote it
        mode_.reset();
        if (source_ == Keyboard::ControllingTerminal && keyboard_ >= 0) close(keyboard_);
    }

    bool IsTerminal() const override { return true; }
    void ClearScreen() override { MoveCursor("\x1b[H\x1b[2J"); }
    void PlaceCursor(int row, int column) override {
        MoveCursor("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
    }
    void SoundBell() override { Emit("\a"); }

    std::string ReadLine() override {
        Flush();
        if (!OpenKeyboard()) return {};
        if (reading_) {
            mode_->ReadLines();
            reading_.reset();
        }
        std::string line = ReadLineFrom(keyboard_);
        mode_->CheckHangUp();  // the end of input may be the terminal gone
        return line;
    }

    bool TakeKeyPress() override {
        if (!OpenKeyboard()) return false;
        ReadKeys(KeyRead::Polling);
        char sent[64];
        bool taken = false;
        for (;;) {
            const ssize_t n = read(keyboard_, sent, sizeof sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            taken = true;
        }
        if (!taken) mode_->CheckHangUp();  // a terminal gone reads as no key waiting
        return taken;
    }

    void WaitForKeyPress() override {
        Flush();
        if (!OpenKeyboard()) return;
        ReadKeys(KeyRead::Waiting);
        // The bytes of one key press arrive together: one read takes all of them.
        char sent[64];
        ssize_t n;
        while ((n = read(keyboard_, sent, sizeof sent)) < 0 && errno == EINTR) {
        }
        if (n <= 0) mode_->CheckHangUp();  // no key: the end of input or an error
        mode_->ReadLines();
        reading_.reset();
    }

private:
    // Sends sequence, which moves the cursor; a terminal that cannot move it begins a new
    // line instead, unless the output stands at the start of one.
    void MoveCursor(const std::string& sequence) {
        if (cursor_ == Cursor::Placed) {
            Emit(sequence);
        } else if (!AtLineStart()) {
            WriteLine();
        }
    }

    // The keyboard, opened (and its mode taken note of) at the first read; false when
    // there is none.
    bool OpenKeyboard() {
        if (!mode_) {
            keyboard_ = source_ == Keyboard::StandardInput ? STDIN_FILENO : open("/dev/tty", O_RDONLY | O_CLOEXEC);
            mode_ = std::make_unique<KeyboardMode>(keyboard_, SignalResponse::AtOnce);
        }
        return mode_->Held();
    }

    void ReadKeys(KeyRead read) {
        if (reading_ == read) return;
        mode_->ReadKeys(read);
        reading_ = read;
    }

    Keyboard source_;
    Cursor cursor_;
    int keyboard_ = -1;
    std::unique_ptr<KeyboardMode> mode_;
    std::optional<KeyRead> reading_;  // none: typed lines
};

}  // namespace

std::unique_ptr<TextScreen> MakeTerminalScreen(Charset charset, Keyboard keyboard, Cursor cursor) {
    return std::make_unique<TerminalScreen>(charset, keyboard, cursor);
}

}  // namespace qrvn::term
