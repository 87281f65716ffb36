/*
 * Drives the terminal through curses. Start sets raw key input, mouse clicks and colour pairs.
 * Show draws a canvas cell by cell, and NextKey hands back decoded keys from a queue that Read
 * fills. Ending signals are only noted by a handler and turned into an exception by NextKey, so
 * curses is always left through normal code. Lend hands the terminal to another program and
 * restores curses mode afterwards. Start must succeed before the other calls are used, and Stop
 * undoes it.
 */
#include "forms/curses_terminal.h"

#include <curses.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "forms/text_wrap.h"

namespace qrvn::forms {

namespace {

constexpr int PollMilliseconds = 100;  // how often a wait for a key looks for signals
// How long a read waits, after an Esc, for a key that would make it Alt+key; after that the Esc
// counts alone.
constexpr int AltFollowMilliseconds = 30;

// Set by the handler and read by NextKey; a nonzero value is the number of the signal that ended
// the program.
volatile sig_atomic_t signalled = 0;
SCREEN* screen = nullptr;  // the one curses screen of the process

// Only records the number, since a signal handler can do little else safely; the exit happens in
// NextKey.
void NoteSignal(int number) { signalled = number; }

void Disregard(int) {}

// SA_RESTART lets a system call interrupted by the signal carry on. When previous is given, the
// action replaced is stored there so it can be put back.
void Handle(int number, void (*handler)(int), struct sigaction* previous = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, previous);
}

// SIGINT too: it reaches the program only from outside, since keys come in raw.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

void CatchEndingSignals() {
    for (int number : EndingSignals) Handle(number, NoteSignal);
}

// While another program has the terminal, its Ctrl+C and Ctrl+Backslash are meant for it alone:
// this program disregards them (a handler, unlike an ignored signal, is not inherited
// by the program started), and Ctrl+Z stops both, as it would any foreground job.
class TerminalLent {
public:
    // The old actions are saved so the destructor can restore exactly what was set before the
    // terminal was lent.
    TerminalLent() {
        Handle(SIGINT, Disregard, &interrupt_);
        Handle(SIGQUIT, Disregard, &quit_);
        Handle(SIGTSTP, SIG_DFL, &stop_);
    }
    ~TerminalLent() {
        sigaction(SIGINT, &interrupt_, nullptr);
        sigaction(SIGQUIT, &quit_, nullptr);
        sigaction(SIGTSTP, &stop_, nullptr);
    }
    TerminalLent(const TerminalLent&) = delete;
    TerminalLent& operator=(const TerminalLent&) = delete;

private:
    struct sigaction interrupt_ {}, quit_ {}, stop_ {};
};

// Colour pair 0 is the curses default, so style n uses pair n + 1.
short PairOf(Style style) { return static_cast<short>(static_cast<int>(style) + 1); }

// On a terminal without colour no pairs are defined; AttributesOf then marks the main styles with
// reverse video instead.
void DefineColours() {
    if (!has_colors()) return;
    start_color();
    struct {
        Style style;
        short foreground, background;
    } const colours[] = {
        {Style::Desktop, COLOR_WHITE, COLOR_BLACK},   {Style::Window, COLOR_BLACK, COLOR_WHITE},
        {Style::Title, COLOR_WHITE, COLOR_BLUE},      {Style::MenuBar, COLOR_BLACK, COLOR_WHITE},
        {Style::Menu, COLOR_BLACK, COLOR_WHITE},      {Style::MenuSelected, COLOR_WHITE, COLOR_BLACK},
        {Style::Field, COLOR_BLACK, COLOR_CYAN},      {Style::Button, COLOR_BLACK, COLOR_WHITE},
        {Style::ButtonFocused, COLOR_WHITE, COLOR_BLUE}, {Style::Notice, COLOR_WHITE, COLOR_BLACK},
    };
    for (const auto& colour : colours) init_pair(PairOf(colour.style), colour.foreground, colour.background);
}

// An accented cell is bold and underlined in either mode. Reverse video is added only when there
// is no colour, so the title, the selected menu entry, the focused button and fields stay
// distinct.
attr_t AttributesOf(const Cell& cell) {
    attr_t attributes = cell.accent ? (A_BOLD | A_UNDERLINE) : A_NORMAL;
    if (has_colors()) return attributes;
    switch (cell.style) {
        case Style::Title:
        case Style::MenuSelected:
        case Style::ButtonFocused:
        case Style::Field: return attributes | A_REVERSE;
        default: return attributes;
    }
}

// Frame characters go out as the terminal's line-drawing set, which works in any locale;
// the few other marks fall back to ASCII where the locale has no wide characters.
const cchar_t* LineGlyph(char32_t character) {
    switch (character) {
        case U'─': return WACS_HLINE;
        case U'│': return WACS_VLINE;
        case U'┌': return WACS_ULCORNER;
        case U'┐': return WACS_URCORNER;
        case U'└': return WACS_LLCORNER;
        case U'┘': return WACS_LRCORNER;
        case U'├': return WACS_LTEE;
        case U'┤': return WACS_RTEE;
        case U'┬': return WACS_TTEE;
        case U'┴': return WACS_BTEE;
        case U'┼': return WACS_PLUS;
        default: return nullptr;
    }
}

// MB_CUR_MAX above 1 means the locale can encode wide characters, so they pass through; in a
// single-byte locale, ASCII passes and anything else becomes a mark.
wchar_t Printable(char32_t character) {
    if (MB_CUR_MAX > 1 || character < 0x80) return static_cast<wchar_t>(character);
    switch (character) {
        case U'■': return L'#';
        case U'▼': return L'v';
        case U'▲': return L'^';
        case U'►': return L'>';
        default: return L'?';
    }
}

// Frame characters keep the A_ALTCHARSET bit of the terminal's own line glyph, read out with
// getcchar, and take the cell's style on top. Other characters become a one-character wide string.
void PutCell(int row, int column, const Cell& cell) {
    const short pair = has_colors() ? PairOf(cell.style) : 0;
    const attr_t attributes = AttributesOf(cell);
    cchar_t glyph;
    if (const cchar_t* line = LineGlyph(cell.character)) {
        wchar_t text[CCHARW_MAX + 1] = {};
        attr_t lineAttributes = 0;
        short linePair = 0;
        getcchar(line, text, &lineAttributes, &linePair, nullptr);
        setcchar(&glyph, text, attributes | (lineAttributes & A_ALTCHARSET), pair, nullptr);
    } else {
        const wchar_t text[2] = {Printable(cell.character), L'\0'};
        setcchar(&glyph, text, attributes, pair, nullptr);
    }
    mvadd_wch(row, column, &glyph);
}

// The wrap width leaves the last column free, with at least 1 for a one-column terminal, and each
// line is cut at COLS.
void ShowSizeNotice() {
    bkgdset(COLOR_PAIR(PairOf(Style::Notice)));
    erase();
    const std::string notice = "The window needs a terminal of at least " + std::to_string(Canvas::Columns) +
                               " columns and " + std::to_string(Canvas::Rows) + " rows. Please enlarge it.";
    int row = 0;
    for (const std::string& line : WrapText(notice, COLS > 1 ? COLS - 1 : 1)) mvaddnstr(row++, 0, line.c_str(), COLS);
    curs_set(0);
    refresh();
}

}  // namespace

// Raw mode delivers Ctrl+C and the like as keys. nonl makes Enter arrive as '\r', and keypad turns
// escape sequences into key codes. The short escape delay lets a lone Esc through quickly. A mouse
// interval of 0 reports each press at once, without waiting to see whether it becomes a click.
bool CursesTerminal::Start(std::string& message) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        message = "This program shows a window and needs a terminal: run it with its input and output on a terminal.";
        return false;
    }
    std::setlocale(LC_ALL, "");
    CatchEndingSignals();  // before curses starts, so that curses leaves them to us
    screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        message = "The terminal type is unknown: set TERM to the name of the terminal.";
        return false;
    }
    started_ = true;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    mousemask(BUTTON1_PRESSED, nullptr);
    mouseinterval(0);
    DefineColours();
    return true;
}

// started_ is cleared first, so a second Stop, or a Stop after a failed Start, does nothing.
void CursesTerminal::Stop() {
    if (!started_) return;
    started_ = false;
    curs_set(1);
    endwin();
    delscreen(screen);
    screen = nullptr;
}

// When the terminal is too small, only the notice is drawn, and NextKey drops keys until a resize
// makes room.
void CursesTerminal::Show(const Canvas& canvas) {
    if (LINES < Canvas::Rows || COLS < Canvas::Columns) {
        ShowSizeNotice();
        return;
    }
    bkgdset(COLOR_PAIR(PairOf(Style::Desktop)));
    erase();  // a terminal larger than the canvas shows nothing else beside it
    for (int row = 0; row < Canvas::Rows; ++row)
        for (int column = 0; column < Canvas::Columns; ++column) PutCell(row, column, canvas.At(row, column));
    if (canvas.cursor) {
        move(canvas.cursor->row, canvas.cursor->column);
        curs_set(1);
    } else {
        curs_set(0);
    }
    refresh();
}

// A read that times out returns ERR; a waiting Esc then becomes the Esc key. Otherwise it waits
// for the next poll.
void CursesTerminal::Read() {
    timeout(decoder_.Waiting() ? AltFollowMilliseconds : PollMilliseconds);
    wint_t input = 0;
    const int status = get_wch(&input);
    if (status == ERR) {
        if (const std::optional<Key> escape = decoder_.Pause()) pending_.push_back(*escape);
        return;
    }
    for (const Key& key : decoder_.Feed(RawKey{static_cast<int>(input), status == KEY_CODE_YES})) {
        if (key.kind == KeyKind::Mouse) {
            MEVENT event;
            // A mouse event that cannot be read, or is not a left button press, is dropped, so a
            // Mouse key always has a fresh click_.
            if (getmouse(&event) != OK || (event.bstate & BUTTON1_PRESSED) == 0) continue;
            click_ = Point{event.y, event.x};
        }
        pending_.push_back(key);
    }
}

// The signal flag is checked before every read, and each read waits at most PollMilliseconds, so
// an ending signal is acted on soon after it arrives even when no key comes.
Key CursesTerminal::NextKey(const std::function<void()>& repaint) {
    for (;;) {
        if (signalled != 0) throw TerminalSignalled{signalled};
        if (pending_.empty()) {
            Read();
            continue;
        }
        const Key key = pending_.front();
        pending_.pop_front();
        if (key.kind == KeyKind::Resize) {
            repaint();
            continue;
        }
        if (LINES < Canvas::Rows || COLS < Canvas::Columns) continue;  // only the notice is shown
        return key;
    }
}

// def_prog_mode saves curses mode before endwin hands the terminal back to its normal mode. Resume
// is built before lent, so it is destroyed after it: the signal actions are restored first and
// curses mode last, even when run throws. clearok makes the next refresh redraw the whole screen.
void CursesTerminal::Lend(const std::function<void()>& run) {
    def_prog_mode();
    endwin();
    struct Resume {
        ~Resume() {
            reset_prog_mode();
            clearok(curscr, TRUE);
        }
    } resume;
    const TerminalLent lent;
    run();
}

}  // namespace qrvn::forms
