#include "forms/curses_terminal.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

#include "forms/text_wrap.h"
#include "term/text_edge.h"

namespace qrvn::forms {

namespace {

constexpr std::chrono::milliseconds PollTime{100};  // how often a wait for a key looks for signals
constexpr std::chrono::milliseconds FollowTime{30};  // how long a sequence's next character may take
constexpr char PasteOn[] = "\x1b[?2004h";
constexpr char PasteOff[] = "\x1b[?2004l";

SCREEN* screen = nullptr;  // the one curses screen of the process

short PairOf(Style style) { return static_cast<short>(static_cast<int>(style) + 1); }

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

// The character as the locale can show it: itself in a multi-byte locale (UTF-8), a
// Latin-1 character in a locale that has it (Latin-1), an ASCII stand-in otherwise.
wchar_t Printable(char32_t character) {
    const auto wide = static_cast<wchar_t>(character);
    if (MB_CUR_MAX > 1 || character < 0x80) return wide;
    if (character <= 0xFF && wctob(static_cast<wint_t>(wide)) != EOF) return wide;
    switch (character) {
        case U'■': return L'#';
        case U'▼': return L'v';
        case U'▲': return L'^';
        case U'►': return L'>';
        default: return L'?';
    }
}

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

// Whether the terminal named by TERM is known and can place its cursor; message says why
// not. Asks the terminal's description only: nothing is written to the terminal.
bool CanPlaceCursor(std::string& message) {
    int found = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &found) != OK) {
        message = "The terminal type is unknown: set TERM to the name of the terminal.";
        return false;
    }
    const char* placing = tigetstr("cup");
    const bool can = placing != nullptr && placing != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!can) {
        const char* name = std::getenv("TERM");
        message = "The terminal (TERM=" + term::ShowableTyped(name ? name : "", term::LocaleCharset()) +
                  ") cannot place its cursor, which the window needs: run the program in a terminal that can, or "
                  "set TERM to the terminal's name.";
    }
    return can;
}

// Bytes straight to the terminal, past the curses library (which has written out all it
// had by then: a refresh, or endwin, comes first).
void WriteToTerminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool IsCtrl(const Key& key, char letter) { return key.kind == KeyKind::Ctrl && key.letter == letter; }

}  // namespace

CursesTerminal::CursesTerminal() = default;

CursesTerminal::~CursesTerminal() { Stop(); }

bool CursesTerminal::Start(std::string& message) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        message = "This program shows a window and needs a terminal: run it with its input and output on a terminal.";
        return false;
    }
    std::setlocale(LC_ALL, "");
    if (!CanPlaceCursor(message)) return false;
    // Before curses starts, so that curses leaves the signals to the policy.
    mode_ = std::make_unique<term::KeyboardMode>(STDIN_FILENO, term::SignalResponse::AtNextWait);
    screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        mode_.reset();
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
    mode_->KeepCurrentMode();
    return true;
}

void CursesTerminal::Stop() {
    if (!started_) return;
    started_ = false;
    // Left already (a signal ended the program while the terminal was lent): leaving again
    // would clear a line and put the cursor back where the window began, over what the
    // program the terminal was lent to left on it.
    if (!isendwin()) {
        curs_set(1);
        LeaveScreen();
    }
    delscreen(screen);
    screen = nullptr;
    mode_.reset();
}

void CursesTerminal::LeaveScreen() {
    if (pasteOn_) WriteToTerminal(PasteOff);
    pasteOn_ = false;
    def_prog_mode();
    endwin();
}

bool CursesTerminal::TooSmall() const { return LINES < Canvas::ShownRows || COLS < Canvas::Columns; }

void CursesTerminal::ShowSizeNotice() {
    bkgdset(COLOR_PAIR(PairOf(Style::Notice)));
    erase();
    std::string notice = "The window needs a terminal of at least " + std::to_string(Canvas::Columns) + " columns and " +
                         std::to_string(Canvas::ShownRows) +
                         " rows. Please enlarge it, or leave the program: Alt+F4 or Ctrl+Q ends it, and so does F10 "
                         "followed by Enter.";
    if (quitAsked_) notice += "\r\n\r\nEnd the program now? Enter or Q ends it, Esc goes back.";
    int row = 0;
    for (const std::string& line : WrapText(notice, COLS > 1 ? COLS - 1 : 1)) mvaddnstr(row++, 0, line.c_str(), COLS);
    curs_set(0);
    refresh();
}

void CursesTerminal::Show(const Canvas& canvas) {
    if (TooSmall()) {
        ShowSizeNotice();
        return;
    }
    quitAsked_ = false;
    bkgdset(COLOR_PAIR(PairOf(Style::Desktop)));
    erase();  // a terminal larger than the canvas shows nothing else beside it
    for (int row = 0; row < std::min(LINES, Canvas::Rows); ++row)
        for (int column = 0; column < Canvas::Columns; ++column) PutCell(row, column, canvas.At(row, column));
    if (canvas.cursor) {
        move(canvas.cursor->row, canvas.cursor->column);
        curs_set(1);
    } else {
        curs_set(0);
    }
    refresh();
    if (!pasteOn_) WriteToTerminal(PasteOn);  // after what curses wrote out
    pasteOn_ = true;
}

void CursesTerminal::SoundBell() { beep(); }

void CursesTerminal::Read(std::chrono::milliseconds wait) {
    timeout(static_cast<int>(wait.count()));
    // Bytes, not get_wch: it takes the input after a byte that is no character with it.
    const int input = getch();
    if (input == ERR) {
        // No key: the wait ran out, or the terminal has hung up (the curses library
        // then answers every read at once).
        if (mode_->CheckHangUp()) CheckEndingSignal();
        for (const RawKey& raw : characters_.Pause()) Decode(raw);
        for (const Key& key : decoder_.Pause()) pending_.push_back(key);
        return;
    }
    for (const RawKey& raw : characters_.Feed(input)) Decode(raw);
}

void CursesTerminal::Decode(const RawKey& raw) {
    for (const Key& key : decoder_.Feed(raw)) {
        if (key.kind == KeyKind::Mouse) {
            MEVENT event;
            if (getmouse(&event) != OK || (event.bstate & BUTTON1_PRESSED) == 0) continue;
            click_ = Point{event.y, event.x};
        }
        pending_.push_back(key);
    }
}

void CursesTerminal::CheckEndingSignal() const {
    if (const int number = mode_->EndingSignal()) throw WindowEnded{128 + number};
}

void CursesTerminal::CheckSignals(const std::function<void()>& repaint) {
    CheckEndingSignal();
    if (mode_->StopAsked()) Suspend(repaint);
    if (mode_->Continued()) {
        clearok(curscr, TRUE);
        repaint();
    }
}

void CursesTerminal::Suspend(const std::function<void()>& repaint) {
    LeaveScreen();
    mode_->Suspend();
    reset_prog_mode();
    clearok(curscr, TRUE);
    repaint();
}

void CursesTerminal::NoticeKey(const Key& key, const std::function<void()>& repaint) {
    const bool yes = key.kind == KeyKind::Enter || (key.kind == KeyKind::Character && (key.text == "q" || key.text == "Q"));
    if (key.kind == KeyKind::Close || IsCtrl(key, 'Q') || (quitAsked_ && yes)) throw WindowEnded{0};
    if (key.kind == KeyKind::F10 || key.kind == KeyKind::Escape) {
        quitAsked_ = key.kind == KeyKind::F10;
        repaint();
    }
}

std::optional<Key> CursesTerminal::PollKey(const std::function<void()>& repaint, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        CheckSignals(repaint);
        if (!pending_.empty()) {
            const Key key = pending_.front();
            pending_.pop_front();
            if (key.kind == KeyKind::Resize) {
                repaint();
            } else if (IsCtrl(key, 'Z')) {
                Suspend(repaint);
            } else if (TooSmall()) {
                NoticeKey(key, repaint);
            } else {
                return key;
            }
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        Read(std::min(left, decoder_.Waiting() || characters_.Waiting() ? FollowTime : PollTime));
    }
}

Key CursesTerminal::NextKey(const std::function<void()>& repaint) {
    for (;;)
        if (const std::optional<Key> key = PollKey(repaint, std::chrono::hours(1))) return *key;
}

void CursesTerminal::Lend(const std::function<void()>& run) {
    LeaveScreen();
    lent_ = true;
    struct Resume {
        CursesTerminal& terminal;
        ~Resume() {
            terminal.lent_ = false;
            reset_prog_mode();
            clearok(curscr, TRUE);
        }
    } resume{*this};
    const term::KeyboardMode::Lent lent = mode_->LendTerminal();
    run();
}

}  // namespace qrvn::forms
