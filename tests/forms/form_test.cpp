// The form model on the main window's description: tab order, menus and shortcuts,
// access letters, text-changed events, editing at the caret, dialogs and the end.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/form.h"
#include "window/frm_main.h"
#include "tests/support/scripted_dialogs.h"

namespace qrvn::forms {
namespace {

using testing::ScriptedDialogs;

// Every leaf menu item of a tree, depth first.
void CollectLeaves(const std::vector<MenuItemSpec>& items, std::vector<const MenuItemSpec*>& leaves) {
    // A leaf is an item with no subitems. An item that has subitems is itself skipped, and the
    // walk goes into them in order. The pointers point into the vector that was given, so that
    // vector must outlive them.
    for (const MenuItemSpec& item : items) {
        if (item.items.empty()) leaves.push_back(&item);
        CollectLeaves(item.items, leaves);
    }
}

// The main window with every menu item, button and the window's load bound to a command
// that logs "source event"; txtZipCode carries the zip code rule (trailing blanks off,
// at most five characters), which writes back into the same box.
class MainWindowModel : public ::testing::Test {
protected:
    // Bindings runs before form exists, but its handlers reach form and events only when they
    // fire. events is declared before form, so it is already built by then.
    MainWindowModel() : form(FrmMain(), Bindings(), dialogs) {}

    std::vector<Binding> Bindings() {
        std::vector<Binding> bindings;
        // The outer lambda makes one handler for each entry, and the inner one keeps its own copy
        // of that entry.
        auto log = [this](std::string entry) { return [this, entry] { events.push_back(entry); }; };
        // A separate copy of the description, used only to find the leaf names. The leaf pointers
        // point into it and are not used once this function returns.
        const WindowSpec spec = FrmMain();
        std::vector<const MenuItemSpec*> leaves;
        CollectLeaves(spec.menuBar, leaves);
        // Each leaf item logs "<name> chosen" when it is chosen.
        for (const MenuItemSpec* item : leaves) bindings.push_back({item->name, Event::Chosen, log(item->name + " chosen")});
        bindings.push_back({"cmdNext", Event::Pressed, log("cmdNext pressed")});
        bindings.push_back({"CmdPrevious", Event::Pressed, log("CmdPrevious pressed")});
        bindings.push_back({"frmMain", Event::Load, log("frmMain load")});
        // The handler runs after the new text is stored, so GetText already returns the changed
        // text.
        bindings.push_back({"txtZipCode", Event::TextChanged, [this] {
                                events.push_back("txtZipCode changed to [" + form.GetText("txtZipCode") + "]");
                                std::string text = form.GetText("txtZipCode");
                                // For all-blank or empty text, find_last_not_of returns npos, and
                                // npos + 1 wraps to 0, so erase leaves an empty string.
                                text.erase(text.find_last_not_of(' ') + 1);
                                // This writes back into the same box from inside its own handler.
                                // A second change event follows only if the text actually differs.
                                form.SetText("txtZipCode", text.substr(0, 5));
                            }});
        return bindings;
    }

    ScriptedDialogs dialogs;
    std::vector<std::string> events;
    Form form;
};

TEST_F(MainWindowModel, TabWalksTheStopsInTabIndexOrderAndSkipsStatusAndLabels) {
    // Starting from txtCity, the stops run through the buttons and wrap back to txtCity, and
    // backward is the same order reversed.
    const std::vector<std::string> forward = {"txtState", "txtZipCode", "txtAreaCode", "CmdPrevious", "cmdNext", "txtCity"};
    const std::vector<std::string> backward = {"cmdNext", "CmdPrevious", "txtAreaCode", "txtZipCode", "txtState", "txtCity"};
    EXPECT_EQ(form.Focused(), "txtCity");
    for (const std::string& next : forward) {
        form.TabNext();
        EXPECT_EQ(form.Focused(), next);
    }
    for (const std::string& previous : backward) {
        form.TabPrevious();
        EXPECT_EQ(form.Focused(), previous);
    }
}

TEST_F(MainWindowModel, StatusBoxTakesAClickButTabLeavesItForTheNeighbouringStops) {
    form.Focus("txtStatus");
    EXPECT_EQ(form.Focused(), "txtStatus");
    // From the status box, Tab goes to the first stop and Shift+Tab to the last, as the status box
    // holds no place in the cycle.
    form.TabNext();
    EXPECT_EQ(form.Focused(), "txtCity");
    form.Focus("txtStatus");
    form.TabPrevious();
    EXPECT_EQ(form.Focused(), "cmdNext");
    // A label cannot take the focus, so focusing one leaves the focus where it was.
    form.Focus("lblZip");
    EXPECT_EQ(form.Focused(), "cmdNext");
}

TEST_F(MainWindowModel, EveryLeafMenuItemAndItsShortcutRunItsOwnCommandOnce) {
    std::vector<const MenuItemSpec*> leaves;
    CollectLeaves(form.Spec().menuBar, leaves);
    // The count includes leaves inside submenus, such as Confirm Deletion under Data > Delete.
    ASSERT_EQ(leaves.size(), 16u);
    for (const MenuItemSpec* item : leaves) {
        events.clear();
        form.Choose(item->name);
        EXPECT_EQ(events, std::vector<std::string>{item->name + " chosen"});
        if (item->shortcut == 0) continue;
        // Tries the uppercase shortcut and its lowercase form; for 'A' this gives 'a' (65 − 65 +
        // 97).
        for (char letter : {item->shortcut, static_cast<char>(item->shortcut - 'A' + 'a')}) {
            events.clear();
            EXPECT_TRUE(form.CtrlKey(letter));
            EXPECT_EQ(events, std::vector<std::string>{item->name + " chosen"}) << letter;
        }
    }
}

TEST_F(MainWindowModel, ItemsThatOpenASubmenuAndUnusedCtrlKeysDoNothing) {
    // None of these names has a binding here, so choosing them must run nothing and throw nothing.
    for (const char* item : {"mnuData", "mnuDelete", "mnuQuit", "mnuReports", "mnuInfo"}) form.Choose(item);
    // These letters belong to no shortcut: CtrlKey reports false and runs nothing.
    for (char letter : {'D', 'Q', 'X', 'z'}) EXPECT_FALSE(form.CtrlKey(letter));
    EXPECT_TRUE(events.empty());
    EXPECT_THROW(form.Choose("mnuNowhere"), std::invalid_argument);
}

TEST_F(MainWindowModel, AccessLettersPressTheirButtonsAndShareNoCommandWithOthers) {
    const std::vector<std::pair<char, std::string>> cases = {
        {'p', "CmdPrevious pressed"}, {'P', "CmdPrevious pressed"}, {'n', "cmdNext pressed"}, {'N', "cmdNext pressed"}};
    for (const auto& [letter, expected] : cases) {
        events.clear();
        EXPECT_TRUE(form.AltKey(letter));
        EXPECT_EQ(events, std::vector<std::string>{expected});
    }
    events.clear();
    EXPECT_FALSE(form.AltKey('x'));
    EXPECT_TRUE(events.empty());
}

TEST_F(MainWindowModel, LoadRaisesTheWindowsLoadEvent) {
    form.Load();
    EXPECT_EQ(events, std::vector<std::string>{"frmMain load"});
}

TEST_F(MainWindowModel, SetTextRaisesTextChangedBeforeReturningOnlyWhenTheTextDiffers) {
    // Setting the text the box already holds raises no event.
    form.SetText("txtZipCode", "  ");  // the initial text
    EXPECT_TRUE(events.empty());
    form.SetText("txtZipCode", "123");
    EXPECT_EQ(events, std::vector<std::string>{"txtZipCode changed to [123]"});
    events.clear();
    // A change event with no binding still stores the text.
    form.SetText("txtCity", "Boston");  // no binding
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(form.GetText("txtCity"), "Boston");
}

TEST_F(MainWindowModel, ReentrantSetTextFromTheChangeHandlerSettles) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"12345-6789", {"txtZipCode changed to [12345-6789]", "txtZipCode changed to [12345]"}},
        {"02134     ", {"txtZipCode changed to [02134     ]", "txtZipCode changed to [02134]"}},
        {"99", {"txtZipCode changed to [99]"}},
    };
    for (const auto& [shown, expected] : cases) {
        events.clear();
        form.SetText("txtZipCode", shown);
        EXPECT_EQ(events, expected) << shown;
    }
    EXPECT_EQ(form.GetText("txtZipCode"), "99");
}

TEST_F(MainWindowModel, TypingGoesThroughTheChangeRuleAndKeepsTheCaretInsideTheText) {
    form.Focus("txtZipCode");
    form.SetText("txtZipCode", "");
    // The sixth digit makes "123456", and the rule cuts it back to five characters. The caret is
    // then held at the end of the shorter text.
    for (char digit : std::string("123456")) form.Type(std::string(1, digit));
    EXPECT_EQ(form.GetText("txtZipCode"), "12345");
    EXPECT_EQ(form.Caret(), 5u);
    form.Backspace();
    form.Backspace();
    // The blank makes "123 ", and the rule trims it back to "123", leaving the caret at 3.
    form.Type(" ");  // a trailing blank vanishes as it is typed
    EXPECT_EQ(form.GetText("txtZipCode"), "123");
    EXPECT_EQ(form.Caret(), 3u);
}

TEST_F(MainWindowModel, EditingAtTheCaret) {
    form.Focus("txtCity");
    EXPECT_EQ(form.Caret(), 0u);
    // The caret is at 5 after "Bostn". One step left puts it before "n", so "o" goes in there.
    form.Type("Bostn");
    form.CaretLeft();
    form.Type("o");
    EXPECT_EQ(form.GetText("txtCity"), "Boston");
    form.CaretHome();
    // Deleting at the start removes "B", giving "oston"; then "C" gives "Coston", and a backspace
    // at the end gives "Costo".
    form.DeleteForward();
    form.Type("C");
    form.CaretEnd();
    form.Backspace();
    form.CaretRight();  // at the end already
    EXPECT_EQ(form.GetText("txtCity"), "Costo");
    EXPECT_EQ(form.Caret(), 5u);
    form.CaretHome();
    form.Backspace();  // at the start already
    form.CaretLeft();
    EXPECT_EQ(form.GetText("txtCity"), "Costo");
    EXPECT_EQ(form.Caret(), 0u);
    // A position past the end is clamped to the text's length, here 5.
    form.PlaceCaret(99);
    EXPECT_EQ(form.Caret(), 5u);
}

TEST_F(MainWindowModel, CaretStepsOverWholeCharacters) {
    form.Focus("txtCity");
    // Five bytes, five characters: the caret ends at 5, and three steps left put it before 0xF1,
    // at index 2.
    form.Type("Ca\xF1on");  // Latin-1, as the database holds it: every character one byte
    form.CaretLeft();
    form.CaretLeft();
    form.CaretLeft();
    EXPECT_EQ(form.Caret(), 2u);
    // Removes the single byte 0xF1.
    form.DeleteForward();
    EXPECT_EQ(form.GetText("txtCity"), "Caon");
    form.SetText("txtCity", "Ca\xF1on");
    // Backspace at 3 removes the character before the caret, which is the same 0xF1.
    form.PlaceCaret(3);
    form.Backspace();
    EXPECT_EQ(form.GetText("txtCity"), "Caon");
}

TEST_F(MainWindowModel, TypingBeyondTheFieldsWidthIsRefusedWithTheBell) {
    form.Focus("txtCity");
    form.Type(std::string(24, 'A'));
    EXPECT_EQ(dialogs.Bells(), 0);
    // "B" makes 25 characters and fits; "C" is refused, which rings the first bell.
    form.Type("BC");  // one more fits: the City field holds 25
    EXPECT_EQ(form.GetText("txtCity"), std::string(24, 'A') + "B");
    EXPECT_EQ(dialogs.Bells(), 1);
    form.CaretHome();
    form.Type("X");  // full: nothing goes in, wherever the caret stands
    EXPECT_EQ(form.GetText("txtCity"), std::string(24, 'A') + "B");
    EXPECT_EQ(dialogs.Bells(), 2);
    // SetText is not held to the typing limit.
    form.SetText("txtCity", "Reindexing Area Codes and more than 25");  // the program is not limited
    EXPECT_EQ(form.GetText("txtCity"), "Reindexing Area Codes and more than 25");

    // A record's field, shown with its fill: the blanks at the end make room.
    form.SetText("txtCity", "SAINT JOSPH" + std::string(14, ' '));
    // Position 9 is after "SAINT JOS". The inserted "E" takes the place of one trailing blank, so
    // the length stays 25 and no bell rings.
    form.PlaceCaret(9);
    form.Type("E");
    EXPECT_EQ(form.GetText("txtCity"), "SAINT JOSEPH" + std::string(13, ' '));
    EXPECT_EQ(form.Caret(), 10u);
    EXPECT_EQ(dialogs.Bells(), 2);

    form.Focus("txtState");
    // The state box holds two characters, so "X" is refused with the third bell.
    form.Type("MIX");
    EXPECT_EQ(form.GetText("txtState"), "MI");
    form.Focus("txtStatus");  // no field behind it: no limit
    // The status box takes all 40 characters, and the bell count stays at 3.
    form.Type(std::string(40, 'x'));
    EXPECT_EQ(form.GetText("txtStatus").size(), 40u);
    EXPECT_EQ(dialogs.Bells(), 3);
}

TEST_F(MainWindowModel, TypingLeavesControlCharactersOut) {
    form.Focus("txtCity");
    // Five characters are left out: Esc, BEL, 0x9B, CR and LF. "]0;" are printable and stay.
    form.Type("A\x1b]0;B\x07\x9b" "C\r\n");
    EXPECT_EQ(form.GetText("txtCity"), "A]0;BC");
    // The whole call rings one bell, though five characters were dropped.
    EXPECT_EQ(dialogs.Bells(), 1);
}

TEST_F(MainWindowModel, FocusPutsTheCaretAtTheEndAndAButtonHasNoCaret) {
    form.SetText("txtState", "MA");
    // Focusing a box puts the caret after its text, here 2.
    form.Focus("txtState");
    EXPECT_EQ(form.Caret(), 2u);
    form.Focus("cmdNext");
    // A button has no text, so typing and backspace leave everything unchanged and the caret at 0.
    form.Type("x");
    form.Backspace();
    EXPECT_EQ(form.Caret(), 0u);
    EXPECT_EQ(form.GetText("txtState"), "MA");
}

TEST_F(MainWindowModel, DialogsGoToTheDialogsWithTheirArguments) {
    // Answers are queued and used up in order: the first call gets AnswerYes, the second the typed
    // text.
    dialogs.Answer(AnswerYes);
    dialogs.Answer("Boston, MA");
    EXPECT_EQ(form.MessageBox("Create Data Base File Now?", ButtonsYesNo, "Build Database"), AnswerYes);
    EXPECT_EQ(form.InputBox("Find what zip code?"), "Boston, MA");
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_FALSE(dialogs.Asked()[0].input);
    EXPECT_EQ(dialogs.Asked()[0].buttons, ButtonsYesNo);
    EXPECT_EQ(dialogs.Asked()[0].title, "Build Database");
    EXPECT_TRUE(dialogs.Asked()[1].input);
    EXPECT_EQ(dialogs.Asked()[1].message, "Find what zip code?");
    EXPECT_EQ(dialogs.Asked()[1].title, "");
    // The queue is now empty, so a further dialog throws.
    EXPECT_THROW(form.MessageBox("unexpected", ButtonsOk), std::logic_error);
    int ran = 0;
    // The given function runs once, before LendTerminal returns.
    form.LendTerminal([&ran] { ++ran; });
    EXPECT_EQ(ran, 1);
}

TEST_F(MainWindowModel, TheVisibleWindowAsksForARedrawOnEveryChange) {
    // While the window is hidden, changes ask for no redraw.
    form.SetText("txtCity", "hidden");
    EXPECT_EQ(dialogs.WindowChanges(), 0);
    form.ShowWindow();
    // A second ShowWindow of a window already shown asks for nothing.
    form.ShowWindow();
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(dialogs.WindowChanges(), 1);
    form.SetText("txtCity", "Reindexing Zip Codes");
    // Setting the same text again is no change and asks for no redraw.
    form.SetText("txtCity", "Reindexing Zip Codes");
    EXPECT_EQ(dialogs.WindowChanges(), 2);
}

TEST_F(MainWindowModel, AfterEndProgramNoEventIsDelivered) {
    // Three handlers on cmdNext run in the order given. The second one ends the program, so the
    // third never runs. The lambdas refer to ending only when they are called, after it is built.
    Form ending(FrmMain(),
                {{"cmdNext", Event::Pressed, [&] { events.push_back("first"); }},
                 {"cmdNext", Event::Pressed, [&] { ending.EndProgram(); }},
                 {"cmdNext", Event::Pressed, [&] { events.push_back("after the end"); }},
                 {"mnuTop", Event::Chosen, [&] { events.push_back("top"); }}},
                dialogs);
    ending.Press("cmdNext");
    EXPECT_TRUE(ending.Ended());
    // After the end, a shortcut and Load deliver nothing.
    ending.CtrlKey('T');
    ending.Load();
    EXPECT_EQ(events, std::vector<std::string>{"first"});
}

TEST_F(MainWindowModel, UnknownOrWrongControlsAreRefused) {
    EXPECT_THROW(form.SetText("txtNowhere", "x"), std::invalid_argument);
    // A label's text cannot be set.
    EXPECT_THROW(form.SetText("lblCity", "x"), std::invalid_argument);
    EXPECT_THROW(form.GetText("txtNowhere"), std::invalid_argument);
    EXPECT_THROW(form.Press("txtCity"), std::invalid_argument);
    // It can still be read, though, and gives its caption.
    EXPECT_EQ(form.GetText("lblCity"), "City:");
}

}  // namespace
}  // namespace qrvn::forms
