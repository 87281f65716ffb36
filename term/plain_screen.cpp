// Plain output: the texts and their line ends, nothing else.

#include <unistd.h>

#include "src/screens.h"

namespace qrvn::term {

namespace {

class PlainScreen final : public TextScreen {
public:
    explicit PlainScreen(Charset charset) : TextScreen(charset, "\n") {}

    bool IsTerminal() const override { return false; }
    void ClearScreen() override {}
    void PlaceCursor(int, int) override {}
    void SoundBell() override {}

    // No terminal echoes the line end: it is written here, so that the output reads as
    // the screen would.
    std::string ReadLine() override {
        Flush();
        std::string line = ReadLineFrom(STDIN_FILENO);
        WriteLine();
        return line;
    }
    bool TakeKeyPress() override { return false; }
    void WaitForKeyPress() override {}
};

}  // namespace

std::unique_ptr<TextScreen> MakePlainScreen(Charset charset) { return std::make_unique<PlainScreen>(charset); }

}  // namespace qrvn::term
