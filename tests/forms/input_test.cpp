// Keys and clicks turned into model calls: the key decoder, the menu walk, the window's
// keys and clicks, and the dialogs' keys.

#include <gtest/gtest.h>

#include <curses.h>
#include <langinfo.h>

#include <clocale>
#include <string>
#include <vector>

#include "forms/dialog_box.h"
#include "forms/keys.h"
#include "forms/locale_characters.h"
#include "forms/window_input.h"
#include "window/frm_main.h"
#include "tests/support/scripted_dialogs.h"

namespace qrvn::forms {
namespace {

// The code, whether it is a function-key code of the curses library, and, as used below, the bytes
// that make no character.
RawKey Char(int code) { return RawKey{code, false, ""}; }
RawKey Function(int code) { return RawKey{code, true, ""}; }

// Each burst of inputs followed by a pause (the terminal quiet).
std::vector<Key> DecodeBursts(const std::vector<std::vector<RawKey>>& bursts) {
    // A single decoder serves all bursts, so a pending Esc or an open paste carries from one burst
    // into the next.
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const std::vector<RawKey>& burst : bursts) {
        for (const RawKey& raw : burst)
            for (const Key& key : decoder.Feed(raw)) keys.push_back(key);
        // A pause after each burst settles what was waiting: a lone Esc becomes Escape, and a
        // finished paste is delivered.
        for (const Key& key : decoder.Pause()) keys.push_back(key);
    }
    return keys;
}

std::vector<Key> Decode(const std::vector<RawKey>& inputs) { return DecodeBursts({inputs}); }

// Bytes as the curses library delivers a sequence it does not know: one character each.
std::vector<RawKey> Chars(const std::string& bytes) {
    std::vector<RawKey> inputs;
    // The cast keeps bytes 0x80 and above as codes 128 to 255 rather than negative numbers.
    for (const char c : bytes) inputs.push_back(Char(static_cast<unsigned char>(c)));
    return inputs;
}

TEST(KeyDecoder, TurnsTerminalInputIntoKeys) {
    // Esc followed by a letter is Alt with the uppercase letter. A control code c stands for Ctrl
    // with the letter 'A' + c − 1, so 19 is S. Characters above Latin-1 come out as Unstorable.
    // The last case lists inputs that make no key.
    const std::vector<std::pair<std::vector<RawKey>, std::vector<Key>>> cases = {
        {{Char(27), Char('n')}, {AltOf('N')}},
        {{Char(27), Char('P')}, {AltOf('P')}},
        {{Char(27)}, {Plain(KeyKind::Escape)}},
        {{Char(27), Char(27)}, {Plain(KeyKind::Escape), Plain(KeyKind::Escape)}},
        {{Char(27), Function(KEY_F(4))}, {Plain(KeyKind::Close)}},
        {{Char(27), Char('\r')}, {Plain(KeyKind::Escape), Plain(KeyKind::Enter)}},  // no Alt+Enter
        {{Char(27), Function(KEY_DOWN)}, {Plain(KeyKind::Escape), Plain(KeyKind::Down)}},
        {{Function(KEY_F(52))}, {Plain(KeyKind::Close)}},
        {{Function(KEY_F(10))}, {Plain(KeyKind::F10)}},
        {{Char(1), Char(3), Char(19), Char(17)}, {CtrlOf('A'), CtrlOf('C'), CtrlOf('S'), CtrlOf('Q')}},
        {{Char('\t'), Function(KEY_BTAB)}, {Plain(KeyKind::Tab), Plain(KeyKind::BackTab)}},
        {{Char('\r'), Char('\n'), Function(KEY_ENTER)}, {Plain(KeyKind::Enter), Plain(KeyKind::Enter), Plain(KeyKind::Enter)}},
        {{Char(127), Char(8), Function(KEY_BACKSPACE), Function(KEY_DC)},
         {Plain(KeyKind::Backspace), Plain(KeyKind::Backspace), Plain(KeyKind::Backspace), Plain(KeyKind::Delete)}},
        {{Char('a'), Char(' '), Char(0xF1)}, {Typed("a"), Typed(" "), Typed("\xF1")}},  // Latin-1: one byte
        {{Char(0x20AC), Char(0x10348)}, {Unstorable(0x20AC), Unstorable(0x10348)}},     // beyond Latin-1
        {{Function(KEY_LEFT), Function(KEY_HOME), Function(KEY_RESIZE)},
         {Plain(KeyKind::Left), Plain(KeyKind::Home), Plain(KeyKind::Resize)}},
        {{Function(KEY_FIND), Function(KEY_SELECT), Function(KEY_F(1))},
         {Plain(KeyKind::Home), Plain(KeyKind::End), Plain(KeyKind::F1)}},
        {{Char(0), Char(28), Char(0x85), Char(0x9B), Function(KEY_F(2)), Function(KEY_IC)}, {}},  // nothing here
    };
    // The message gives the number of inputs, to tell the cases apart.
    for (const auto& [inputs, expected] : cases) EXPECT_EQ(Decode(inputs), expected) << inputs.size();
}

TEST(KeyDecoder, EscapeWaitsForWhatFollows) {
    KeyDecoder decoder;
    // A lone Esc yields nothing yet, as it may begin Alt or a sequence.
    EXPECT_TRUE(decoder.Feed(Char(27)).empty());
    EXPECT_TRUE(decoder.Waiting());
    EXPECT_EQ(decoder.Feed(Char('y')), std::vector<Key>{AltOf('Y')});
    EXPECT_FALSE(decoder.Waiting());
    // The Esc was used up by Alt+Y, so the pause has nothing left to deliver.
    EXPECT_TRUE(decoder.Pause().empty());
}

// The sequences of xterm, vt100/vt220, screen and the Linux console for the keys the
// window uses, arriving undecoded (the terminal's description does not name them).
TEST(KeyDecoder, DecodesTheCommonSequencesAndDropsTheOthers) {
    const Key F1 = Plain(KeyKind::F1), F10 = Plain(KeyKind::F10), Close = Plain(KeyKind::Close);
    // Modifiers in a sequence are dropped, so "\x1b[1;5C" is Right and "\x1b[1;3A" is Up. Alt+F4
    // arrives as a modified F4, or as Esc followed by F4. A sequence that is broken off or never
    // ends yields nothing, and the input that broke it is decoded on its own.
    const std::vector<std::pair<std::string, std::vector<Key>>> cases = {
        {"\x1b[21~", {F10}},                         // vt220, xterm, screen
        {"\x1b[4~x", {Plain(KeyKind::End), Typed("x")}},  // End in screen and tmux
        {"\x1b[1~\x1b[7~\x1b[H\x1bOH", std::vector<Key>(4, Plain(KeyKind::Home))},
        {"\x1b[8~\x1b[F\x1bOF", std::vector<Key>(3, Plain(KeyKind::End))},
        {"\x1b[3~", {Plain(KeyKind::Delete)}},
        {"\x1b[A\x1bOB\x1b[1;5C\x1bOD", {Plain(KeyKind::Up), Plain(KeyKind::Down), Plain(KeyKind::Right), Plain(KeyKind::Left)}},
        {"\x1b[Z", {Plain(KeyKind::BackTab)}},
        {"\x1bOP\x1b[11~\x1b[[A", {F1, F1, F1}},  // vt100, vt220, Linux console
        {"\x1b[1;3S\x1b\x1b[14~\x1b\x1bOS", {Close, Close, Close}},  // Alt+F4: xterm, rxvt, Alt as Esc
        {"\x1bOM", {Plain(KeyKind::Enter)}},
        // Sequences of no key here: dropped, never typed
        {"\x1b[2~\x1b[5~\x1b[15;3~\x1b[24~\x1b[[E\x1b[[J\x1bOx\x1b[99;99;99x\x1b[<0;10;5M\x1b[?1;2c", {}},
        {"\x1b[1;3A", {Plain(KeyKind::Up)}},
        {"\x1b\x1b[B", {Plain(KeyKind::Escape), Plain(KeyKind::Down)}},
        // A sequence that breaks off is dropped; what broke it counts afresh
        {"\x1b[2\x01", {CtrlOf('A')}},
        {"\x1b[21", {}},
        {"\x1bO", {}},
        {"\x1b[" + std::string(40, '1') + "~z", {Typed("z")}},
    };
    // PrintToString shows the bytes with escapes, so a failing case can be read.
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(Decode(Chars(bytes)), expected) << ::testing::PrintToString(bytes);
}

TEST(KeyDecoder, APasteIsTextWithoutItsControlCharacters) {
    // Control characters are taken out of the paste, including CR, LF and C1 bytes such as 0x85.
    // Esc is removed while the characters after it stay. A paste left empty yields no key at all.
    const std::vector<std::pair<std::string, std::vector<Key>>> cases = {
        {"\x1b[200~saint\x01 jo\x15seph\r\n\x1b[201~", {Pasted("saint joseph")}},
        {"\x1b[200~a\x1b[Bc\x1b\x1b]0;t\x07\x1b[201~", {Pasted("a[Bc]0;t")}},  // sequences in it lose their Esc
        {"\x1b[200~Ca\xf1on\x85\x1b[201~", {Pasted("Ca\xf1on")}},
        {"\x1b[200~\x01\x1b[201~", {}},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(Decode(Chars(bytes)), expected) << ::testing::PrintToString(bytes);

    // A character beyond Latin-1 refuses the whole paste as one Unstorable key, and its text is
    // lost.
    std::vector<RawKey> beyond = Chars("\x1b[200~Z");
    beyond.push_back(Char(0x20AC));
    for (const RawKey& raw : Chars("rich\x1b[201~")) beyond.push_back(raw);
    // F10 in the burst after the paste's quiet is a key again.
    EXPECT_EQ(DecodeBursts({beyond, {Function(KEY_F(10))}}),  // a key after the paste's quiet counts again
              (std::vector<Key>{Unstorable(0x20AC), Plain(KeyKind::F10)}));
}

// Only an end mark after which the terminal goes quiet ends a paste: a paste that holds
// one of its own, and keys in the same burst as a paste's end, are text.
TEST(KeyDecoder, AnEndMarkFollowedAtOnceByInputEndsNoPaste) {
    const RawKey f10 = Function(KEY_F(10)), down = Function(KEY_DOWN), enter = Char('\r');
    // An end mark with input right after it in the same burst. The cases below show it leaves no
    // text and does not end the paste.
    const std::vector<RawKey> fakeEnd = Chars("\x1b[200~a\x1b[201~");
    const std::vector<RawKey> realEnd = Chars("\x1b[201~");
    const auto joined = [](std::initializer_list<std::vector<RawKey>> parts) {
        std::vector<RawKey> all;
        for (const std::vector<RawKey>& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<RawKey>> bursts;  // the terminal is quiet after each
        std::vector<Key> keys;
    };
    // After an end mark that does not end the paste, function keys the curses library decoded are
    // dropped. Sequences lose their Esc and stay as text, and CR is removed.
    const Case cases[] = {
        {"keys the curses library decoded, then the real end",
         {joined({fakeEnd, {f10, down, down, down, enter, enter}, realEnd})}, {Pasted("a")}},
        {"keys as sequences, then the real end",
         {joined({fakeEnd, Chars("\x1b[21~\x1b[B\rb\x1b[201~")})}, {Pasted("a[21~[Bb")}},
        {"an end mark cut short after an end mark", {joined({fakeEnd, Chars("\x1b[20x"), realEnd})}, {Pasted("a[20x")}},
        {"the same keys after the quiet", {fakeEnd, {f10, enter}}, {Pasted("a"), Plain(KeyKind::F10), Plain(KeyKind::Enter)}},
        {"a refused character after an end mark refuses the whole",
         {joined({fakeEnd, {Char(0x20AC)}, realEnd}), {f10}}, {Unstorable(0x20AC), Plain(KeyKind::F10)}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeBursts(c.bursts), c.keys) << c.what;

    // Keys and text in the burst of a paste's end, and no end mark after them: a paste
    // without its end mark, which ends after the long silence.
    std::vector<std::vector<RawKey>> bursts(KeyDecoder::PasteGiveUpPauses);
    bursts[0] = joined({fakeEnd, {f10}, Chars("bc"), {enter}});
    // F10 and Enter inside the paste are dropped, and "b" and "c" join it.
    EXPECT_EQ(DecodeBursts(bursts), std::vector<Key>{Pasted("abc")});
    // With one pause fewer, the paste is still waiting and nothing is delivered.
    bursts.pop_back();
    EXPECT_EQ(DecodeBursts(bursts), std::vector<Key>{});

    KeyDecoder decoder;  // the paste waits for the quiet after its end mark
    // Even the end mark yields nothing until a pause follows.
    for (const RawKey& raw : fakeEnd) EXPECT_TRUE(decoder.Feed(raw).empty());
    EXPECT_TRUE(decoder.Waiting());
    EXPECT_EQ(decoder.Pause(), std::vector<Key>{Pasted("a")});
    EXPECT_FALSE(decoder.Waiting());
}

TEST(KeyDecoder, BytesThatAreNoCharacterAreRefusedTypedAfterAnEscOrPasted) {
    // Code 0 with bytes carries input that forms no character; Undecodable passes the bytes on.
    const RawKey stray{0, false, "\xff"};
    EXPECT_EQ(Decode({stray, Char('a')}), (std::vector<Key>{Undecodable("\xff"), Typed("a")}));
    EXPECT_EQ(Decode({Char(27), stray}), (std::vector<Key>{Plain(KeyKind::Escape), Undecodable("\xff")}));
    // The bytes break off the sequence, which is dropped, and are then refused on their own.
    EXPECT_EQ(Decode({Char(27), Char('['), stray}), std::vector<Key>{Undecodable("\xff")});  // a sequence broken off
    std::vector<RawKey> pasted = Chars("\x1b[200~X");
    pasted.push_back(stray);
    for (const RawKey& raw : Chars("Y\x1b[201~")) pasted.push_back(raw);
    // One such input inside a paste refuses the whole paste, and the next burst is typed normally.
    EXPECT_EQ(DecodeBursts({pasted, Chars("z")}), (std::vector<Key>{Undecodable("\xff"), Typed("z")}));
}

// Bytes put together into the characters of a UTF-8 locale.
TEST(LocaleCharacters, PutsCharactersTogetherAndNamesTheBytesThatAreNone) {
    // The locale is process-wide state, so its name is copied now and set back at the end.
    // setlocale may overwrite the string it returned.
    const char* const before = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = before ? before : "C";
    // The test needs a UTF-8 locale. If none can be set, the test stops here, with the locale
    // unchanged.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const RawKey a{'a', false, ""};
    // Complete UTF-8 sequences become one character code each. Bytes that cannot start or continue
    // one are reported once per run. A sequence that is broken off reports its lead bytes, and the
    // byte that broke it is read afresh. One left incomplete is reported at the pause, and a
    // function key passes through unchanged.
    const std::vector<std::pair<std::vector<int>, std::vector<RawKey>>> cases = {
        {{0xC3, 0xA9, 'a'}, {RawKey{0xE9, false, ""}, a}},
        {{0xE2, 0x82, 0xAC}, {RawKey{0x20AC, false, ""}}},
        {{0xFF, 'a'}, {RawKey{0, false, "\xff"}, a}},
        {{0xE9, 0xE8, 'a'}, {RawKey{0, false, "\xe9\xe8"}, a}},       // a run of them named once
        {{0xC3, 'a'}, {RawKey{0, false, "\xc3"}, a}},                  // broken off: the byte read afresh
        {{0xE2, 0x82}, {RawKey{0, false, "\xe2\x82"}}},               // cut short: named at the pause
        {{0xC3, KEY_LEFT}, {RawKey{0, false, "\xc3"}, RawKey{KEY_LEFT, true, ""}}},
        {{0xC3, 0xC3, 0xA9}, {RawKey{0, false, "\xc3"}, RawKey{0xE9, false, ""}}},
    };
    for (const auto& [inputs, expected] : cases) {
        // A fresh reader for each case, and after its pause nothing may be left waiting.
        LocaleCharacters characters;
        std::vector<RawKey> raws;
        for (const int input : inputs)
            for (const RawKey& raw : characters.Feed(input)) raws.push_back(raw);
        for (const RawKey& raw : characters.Pause()) raws.push_back(raw);
        EXPECT_EQ(raws, expected) << ::testing::PrintToString(inputs);
        EXPECT_FALSE(characters.Waiting());
    }
    std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(KeyDecoder, APasteWithoutItsEndMarkEndsAfterLongSilence) {
    KeyDecoder decoder;
    for (const RawKey& raw : Chars("\x1b[200~Athens")) EXPECT_TRUE(decoder.Feed(raw).empty());
    // Every pause but the last yields nothing.
    for (int pause = 1; pause < KeyDecoder::PasteGiveUpPauses; ++pause) EXPECT_TRUE(decoder.Pause().empty());
    EXPECT_EQ(decoder.Pause(), std::vector<Key>{Pasted("Athens")});
    EXPECT_FALSE(decoder.Waiting());
}

// The main window with every leaf menu item, both buttons and the window's end logged.
class MainWindowInput : public ::testing::Test {
protected:
    // The window is shown, as mouse clicks land on its painted cells.
    MainWindowInput() : form(FrmMain(), Bindings(), dialogs) { form.ShowWindow(); }

    std::vector<Binding> Bindings() {
        std::vector<Binding> bindings;
        // Only these items and the two buttons log. Choosing any other leaf runs nothing.
        for (const char* item : {"mnuAdd", "mnuConfirmDelete", "mnuTop", "mnuSingleRpt", "mnuSearchAreaCode",
                                 "mnuInfoVersion", "mnuQuitConfirm", "mnuNext"})
            bindings.push_back({item, Event::Chosen, [this, item] { chosen.push_back(item); }});
        for (const char* button : {"cmdNext", "CmdPrevious"})
            bindings.push_back({button, Event::Pressed, [this, button] { chosen.push_back(button); }});
        return bindings;
    }

    void Keys(const std::vector<Key>& keys) {
        // Every key goes through the same menu path, so a menu opened by one key is still open for
        // the next.
        for (const Key& key : keys) WindowKey(form, menus, key);
    }

    testing::ScriptedDialogs dialogs;
    std::vector<std::string> chosen;
    Form form;
    MenuPath menus;
};

const Key Up = Plain(KeyKind::Up), Down = Plain(KeyKind::Down), Left = Plain(KeyKind::Left),
          Right = Plain(KeyKind::Right), Enter = Plain(KeyKind::Enter), Esc = Plain(KeyKind::Escape),
          F10 = Plain(KeyKind::F10), Tab = Plain(KeyKind::Tab);

TEST_F(MainWindowInput, F10AndTheArrowsReachEveryKindOfItem) {
    const std::vector<std::pair<std::vector<Key>, std::vector<std::string>>> cases = {
        {{F10, Enter}, {"mnuAdd"}},
        {{F10, Up, Enter}, {"mnuTop"}},                                 // Up wraps to the last item
        {{F10, Down, Down, Down, Right, Enter}, {"mnuConfirmDelete"}},  // Data > Delete > Confirm Deletion
        {{F10, Down, Down, Down, Enter, Enter}, {"mnuConfirmDelete"}},  // Enter opens the submenu too
        {{F10, Right, Enter}, {"mnuSingleRpt"}},
        {{F10, Left, Enter}, {"mnuQuitConfirm"}},                       // Left wraps to Quit
        {{F10, Right, Right, Down, Down, Enter}, {"mnuSearchAreaCode"}},
        {{F10, Left, Left, Enter}, {"mnuInfoVersion"}},
        {{F10, Down, Down, Down, Right, Left, Down, Down, Enter}, {"mnuNext"}},  // Left closes the submenu
    };
    for (const auto& [keys, expected] : cases) {
        chosen.clear();
        Keys(keys);
        EXPECT_EQ(chosen, expected) << keys.size();
        // Choosing an item closes every menu level.
        EXPECT_FALSE(menus.IsOpen());
    }
}

TEST_F(MainWindowInput, EscapeClosesOneLevelAndChoosesNothing) {
    // One Esc takes {0, 3, 0} back to {0, 3}, keeping Data open with Delete highlighted.
    Keys({F10, Down, Down, Down, Right, Esc});
    EXPECT_EQ(menus.levels, (std::vector<int>{0, 3}));
    Keys({Esc});
    EXPECT_FALSE(menus.IsOpen());
    // A second F10 closes the menus the first one opened.
    Keys({F10, F10});
    EXPECT_FALSE(menus.IsOpen());
    Keys({F10, Left});  // "Quit" opens its menu; nothing ends
    EXPECT_EQ(menus.levels, (std::vector<int>{5, 0}));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(MainWindowInput, WhileAMenuIsOpenShortcutsButtonsAndTypingAreIgnored) {
    const std::string city = form.GetText("txtCity");
    // The key meant as text leaves the city unchanged, and Tab leaves the focus where it was.
    Keys({F10, CtrlOf('A'), AltOf('N'), Typed("x"), Tab});
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(form.GetText("txtCity"), city);
    EXPECT_EQ(form.Focused(), "txtCity");
    Keys({Esc, CtrlOf('A'), AltOf('N')});
    // Once the menu is closed, the same shortcut and access letter work again.
    EXPECT_EQ(chosen, (std::vector<std::string>{"mnuAdd", "cmdNext"}));
}

TEST_F(MainWindowInput, KeysOnTheFocusedControl) {
    // Left puts the caret between "o" and "s", Backspace removes "o", and End with "!" gives
    // "Bs!".
    Keys({Typed("B"), Typed("o"), Typed("s"), Left, Plain(KeyKind::Backspace), Plain(KeyKind::End), Typed("!")});
    EXPECT_EQ(form.GetText("txtCity"), "Bs!");
    Keys({Plain(KeyKind::Home), Plain(KeyKind::Delete)});
    EXPECT_EQ(form.GetText("txtCity"), "s!");
    Keys({Enter, Typed(" ")});  // no default button: Enter in a text box does nothing
    EXPECT_TRUE(chosen.empty());
    // Shift+Tab from the first stop wraps to cmdNext. There, Enter and the space key each press
    // it, and "q" does nothing.
    Keys({Plain(KeyKind::BackTab), Enter, Typed(" "), Typed("q")});  // on cmdNext
    EXPECT_EQ(form.Focused(), "cmdNext");
    EXPECT_EQ(chosen, (std::vector<std::string>{"cmdNext", "cmdNext"}));
}

TEST_F(MainWindowInput, APasteIsTypedIntoTheBoxNeverIntoAButton) {
    Keys({Pasted("SAINT JOSEPH")});
    EXPECT_EQ(form.GetText("txtCity"), "SAINT JOSEPH");
    // The paste's blank would press the button if typed, but a paste presses nothing.
    Keys({Plain(KeyKind::BackTab), Pasted(" x")});  // on cmdNext: a paste presses nothing
    EXPECT_TRUE(chosen.empty());
    Keys({F10, Pasted("x")});  // nor does it in a menu
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(form.GetText("txtCity"), "SAINT JOSEPH");
}

TEST_F(MainWindowInput, ACharacterBeyondLatin1OrBytesThatAreNoneAreRefusedWithAMessageBox) {
    // Each refused input opens its own OK box, which needs an answer.
    dialogs.Answer(AnswerOk);
    dialogs.Answer(AnswerOk);
    Keys({Typed("Z"), Unstorable(0x20AC), Undecodable("\xc3\x28")});
    // Only "Z" goes in: the two refused inputs are left out.
    EXPECT_EQ(form.GetText("txtCity"), "Z");
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].message, "The character U+20AC was not typed: the zip code table holds Latin-1 characters only.");
    EXPECT_EQ(dialogs.Asked()[0].buttons, ButtonsOk);
    EXPECT_EQ(dialogs.Asked()[1].message, std::string("The input 0xC3 0x28 was not typed: it is no character of the "
                                                      "locale's character set (") +
                                              nl_langinfo(CODESET) + ").");
}

// F1 lists every menu shortcut and button access letter of the window description, in a
// box that fits on an 80x24 terminal.
TEST_F(MainWindowInput, F1ListsEveryKeyInABoxThatFits) {
    dialogs.Answer(AnswerOk);
    // F1 works while a menu is open and closes the menu before showing the list.
    Keys({F10, Plain(KeyKind::F1)});
    EXPECT_FALSE(menus.IsOpen());
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const testing::AskedBox& help = dialogs.Asked()[0];
    EXPECT_EQ(help.title, "Keys");
    EXPECT_EQ(help.buttons, ButtonsOk);
    for (const std::string line : {"F1               this list", "F10              the menus (arrows, Enter, Esc)",
                                   "Ctrl+A           Data > Add", "Ctrl+T           Data > Top",
                                   "Ctrl+R           Reports > Single Entry", "Ctrl+S           Search > Quick Search",
                                   "Alt+P            the Previous button", "Alt+N            the Next button",
                                   "Alt+F4           close the window: the program ends"})
        EXPECT_NE(help.message.find(line), std::string::npos) << line;
    int shortcuts = 0;
    // Counts shortcuts on the items directly under each menu bar title.
    for (const MenuItemSpec& menu : FrmMain().menuBar)
        for (const MenuItemSpec& item : menu.items) shortcuts += item.shortcut != 0 ? 1 : 0;
    int listed = 0;
    for (std::size_t at = help.message.find("Ctrl+"); at != std::string::npos; at = help.message.find("Ctrl+", at + 1))
        ++listed;
    // Each of these shortcuts appears once in the list, plus one line for Ctrl+Z.
    EXPECT_EQ(listed, shortcuts + 1);  // and Ctrl+Z
    const DialogBox box = MakeMessageBox(help.message, help.buttons, help.title);
    // No line is longer than 60 characters, so none is wrapped in the box.
    for (const std::string& line : box.lines) EXPECT_LE(line.size(), 60u) << line;  // none is wrapped
    // The five extra rows are the two frames, the two blanks and the button row.
    EXPECT_LE(static_cast<int>(box.lines.size()) + 5, Canvas::ShownRows);
}

TEST_F(MainWindowInput, AltF4ClosesTheWindow) {
    Keys({Plain(KeyKind::Close)});
    EXPECT_TRUE(form.Ended());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(MainWindowInput, ClicksOnMenusChooseOpenAndClose) {
    // Row 3 is the menu bar and column 10 is in "Data", which opens Data with Add highlighted.
    WindowClick(form, menus, 3, 10);  // "Data"
    EXPECT_EQ(menus.levels, (std::vector<int>{0, 0}));
    WindowClick(form, menus, 8, 12);  // "Delete": opens its submenu
    EXPECT_EQ(menus.levels, (std::vector<int>{0, 3, 0}));
    WindowClick(form, menus, 8, 40);  // "Confirm Deletion"
    EXPECT_EQ(chosen, (std::vector<std::string>{"mnuConfirmDelete"}));
    EXPECT_FALSE(menus.IsOpen());
    // Clicking a different title moves the open menu over to that title.
    WindowClick(form, menus, 3, 46);  // "Quit"
    WindowClick(form, menus, 3, 17);  // "Reports" instead
    EXPECT_EQ(menus.levels, (std::vector<int>{1, 0}));
    WindowClick(form, menus, 3, 17);  // the open title again closes it
    EXPECT_FALSE(menus.IsOpen());
    WindowClick(form, menus, 3, 10);
    // A click outside an open menu only closes it: the button under it is neither focused nor
    // pressed.
    WindowClick(form, menus, 15, 44);  // outside the menu, on cmdNext: only closes the menu
    EXPECT_FALSE(menus.IsOpen());
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(MainWindowInput, ClicksOnControls) {
    // A click on a button focuses it and presses it.
    WindowClick(form, menus, 15, 44);  // cmdNext
    EXPECT_EQ(form.Focused(), "cmdNext");
    EXPECT_EQ(chosen, (std::vector<std::string>{"cmdNext"}));
    form.SetText("txtStatus", "EOF");
    // The status text begins at column 61, so column 62 falls after "E" and puts the caret at 1.
    WindowClick(form, menus, 5, 62);  // inside txtStatus, after "E"
    EXPECT_EQ(form.Focused(), "txtStatus");
    EXPECT_EQ(form.Caret(), 1u);
    WindowClick(form, menus, 11, 9);  // the label "Zip Code:" takes no focus
    EXPECT_EQ(form.Focused(), "txtStatus");
    form.SetText("txtCity", std::string(30, 'x') + "END");
    // The text is 33 long. For the caret to stand in the last cell, column 50, the first cell
    // shows character 8 (33 − 25 = 8).
    form.Focus("txtCity");           // scrolled to the end: cells show characters 8 to 32
    WindowClick(form, menus, 7, 25);  // the first cell shown
    EXPECT_EQ(form.Caret(), 8u);
    // Column 10 on row 2 is the box at the left end of the title bar.
    WindowClick(form, menus, 2, 10);  // the control-menu box closes the window
    EXPECT_TRUE(form.Ended());
}

TEST(MessageBoxKeys, AnswersOfEachButtonSet) {
    struct Case {
        int buttons;
        std::vector<Key> keys;
        std::optional<int> answer;  // after the last key
    };
    // Each case gives the button set, the keys in order, and the answer expected after the last
    // key, or none. Enter answers with the focused button, Yes at first. Esc and the space key
    // answer an OK box. First letters, typed or with Alt, pick a button. Keys no button uses give
    // no answer.
    const std::vector<Case> cases = {
        {ButtonsOk, {Plain(KeyKind::Enter)}, AnswerOk},
        {ButtonsOk, {Plain(KeyKind::Escape)}, AnswerOk},
        {ButtonsOk, {Typed(" ")}, AnswerOk},
        {ButtonsOk, {Typed("y")}, std::nullopt},
        {ButtonsYesNo, {Plain(KeyKind::Enter)}, AnswerYes},
        {ButtonsYesNo, {Plain(KeyKind::Escape)}, std::nullopt},
        {ButtonsYesNo, {Plain(KeyKind::Tab), Plain(KeyKind::Enter)}, AnswerNo},
        {ButtonsYesNo, {Plain(KeyKind::Right), Typed(" ")}, AnswerNo},
        {ButtonsYesNo, {Plain(KeyKind::Right), Plain(KeyKind::Left), Plain(KeyKind::Enter)}, AnswerYes},
        {ButtonsYesNo, {Plain(KeyKind::BackTab), Plain(KeyKind::Enter)}, AnswerNo},
        {ButtonsYesNo, {Typed("n")}, AnswerNo},
        {ButtonsYesNo, {Typed("Y")}, AnswerYes},
        {ButtonsYesNo, {AltOf('N')}, AnswerNo},
        {ButtonsYesNo, {AltOf('Y')}, AnswerYes},
        {ButtonsYesNo, {Typed("q"), CtrlOf('C'), Plain(KeyKind::F10)}, std::nullopt},
    };
    for (const Case& c : cases) {
        DialogBox box = MakeMessageBox("Proceed?", c.buttons, "");
        std::optional<DialogAnswer> answer;
        for (const Key& key : c.keys) {
            // Any answer before the last key makes the case fail.
            EXPECT_FALSE(answer.has_value()) << "answered before the last key";
            answer = DialogKey(box, key);
        }
        // Only the answer code is compared; a missing answer must match a missing code.
        EXPECT_EQ(answer ? std::optional(answer->code) : std::nullopt, c.answer) << c.buttons << " " << c.keys.size();
    }
    EXPECT_THROW(MakeMessageBox("?", 3, ""), std::invalid_argument);
}

TEST(InputBoxKeys, OkGivesTheTextCancelAndEscTheEmptyText) {
    struct Case {
        std::vector<Key> keys;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{Typed("B"), Typed("o"), Typed("s"), Plain(KeyKind::Enter)}, "Bos"},
        {{Typed("B"), Typed("o"), Plain(KeyKind::Escape)}, ""},
        {{Typed("y"), Typed("n"), Plain(KeyKind::Enter)}, "yn"},  // letters are text here, not buttons
        {{Typed("a"), Plain(KeyKind::Tab), Plain(KeyKind::Tab), Plain(KeyKind::Enter)}, ""},  // Cancel focused
        {{Typed("a"), Plain(KeyKind::Tab), Plain(KeyKind::Enter)}, "a"},                      // OK focused
        {{Typed("ab"), Plain(KeyKind::Home), Plain(KeyKind::Delete), Plain(KeyKind::End), Typed("c"),
          Plain(KeyKind::Left), Plain(KeyKind::Backspace), Plain(KeyKind::Enter)},
         "c"},
        {{Plain(KeyKind::Enter)}, ""},
    };
    for (const Case& c : cases) {
        DialogBox box = MakeInputBox("City, State", "");
        std::optional<DialogAnswer> answer;
        for (const Key& key : c.keys) answer = DialogKey(box, key);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->text, c.text);
    }
}

TEST(DialogClicks, ButtonsAnswerAndTheFieldTakesTheCaret) {
    // The box is 22 wide at column 29, leaving (80 − 22) / 2 = 29 columns on each side. Row 9 is
    // its top frame, where a click answers nothing.
    DialogBox question = MakeMessageBox("Proceed?", ButtonsYesNo, "");  // 22 wide at column 29, rows 9 to 14
    EXPECT_FALSE(DialogClick(question, 9, 40).has_value());
    // Column 44 on the button row falls on No.
    const std::optional<DialogAnswer> no = DialogClick(question, 13, 44);
    ASSERT_TRUE(no.has_value());
    EXPECT_EQ(no->code, AnswerNo);

    DialogBox input = MakeInputBox("Find what zip code?", "");  // field from column 20 on row 12
    DialogKey(input, Typed("12345"));
    DialogKey(input, Plain(KeyKind::Tab));
    // A click in the field gives it the focus and puts the caret at the cell clicked: column 22 is
    // character 2, since the field starts at column 20.
    EXPECT_FALSE(DialogClick(input, 12, 22).has_value());
    EXPECT_EQ(input.focus, 0);
    EXPECT_EQ(input.field.caret, 2u);
    // Column 42 on row 14 falls on Cancel, which answers with empty text even though the field
    // holds "12345".
    const std::optional<DialogAnswer> cancel = DialogClick(input, 14, 42);
    ASSERT_TRUE(cancel.has_value());
    EXPECT_EQ(cancel->code, AnswerCancel);
    EXPECT_EQ(cancel->text, "");
}

}  // namespace
}  // namespace qrvn::forms
