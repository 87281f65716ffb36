#pragma once
// A main program run on a small fixture database, driven through the form model: the
// real window description and binding table, scripted dialogs, a scratch folder as the
// current directory (where the program finds QRVN.DBZ).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "forms/form.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/support.h"

namespace qrvn::testing {

// Rows of a small table in "ZIP|ST|CITY|AC" form, deliberately not in zip code order.
extern const std::vector<std::string> SampleRows;

// A row with a nine-digit zip code, and its single entry report byte for byte.
extern const std::string ReportedRow;
extern const std::string ReportOfReportedRow;

// Names the instances of a parameterised test after the `name` of their case.
struct NamedCase {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& tested) const {
        return tested.param.name;
    }
};

// A box the program opened: kind "OK" or "YesNo" for a message box with that button
// set, "Input" for an input box.
struct Box {
    std::string kind;
    std::string message;
    std::string title;
    bool operator==(const Box&) const = default;
};
void PrintTo(const Box& box, std::ostream* out);
// A scripted answer: a button code for a message box, a text for an input box.
using Answer = std::variant<int, std::string>;

// The scripted dialogs, also telling a test each time the visible window changes.
class WatchedDialogs : public ScriptedDialogs {
public:
    std::function<void()> onWindowChanged;
    void WindowChanged() override {
        if (onWindowChanged) onWindowChanged();
    }
};

class AppTest : public ::testing::Test {
protected:
    AppTest();
    ~AppTest() override;

    // Makes QRVN.DBZ from rows (with the generator's indexes unless told otherwise), then
    // loads the window, which runs the start-up.
    void StartWith(const std::vector<std::string>& rows, bool withIndexes = true);
    // Loads the window as it is (no database is made).
    void Load();

    // Shortcuts for the window's input.
    void Choose(const std::string& menuItem) { form.Choose(menuItem); }
    void TypeInto(const std::string& box, const std::string& text);
    // Sets the four field boxes from "ZIP|ST|CITY|AC".
    void ShowInBoxes(const std::string& row);

    // The four field boxes as "ZIP|ST|CITY|AC", each text without its trailing blanks.
    std::string OnWindow() const;
    std::string Status() const { return form.GetText("txtStatus"); }
    // The record buffer in the same form.
    static std::string InBuffer();
    // Every record of the table in the order of index, in the same form, read through a
    // handle of its own: the program's position stays as it is.
    static std::vector<std::string> TableRows(const std::string& index = "ZIP");
    // The name, as created, of the index that indexName finds.
    static std::string IndexCalled(const std::string& indexName);
    // The message boxes and input boxes opened so far, oldest first.
    std::vector<Box> Boxes() const;
    // Scripts answers for the boxes to come, in order.
    void Script(const std::vector<Answer>& answers);

    ScratchDir dir;
    WatchedDialogs dialogs;
    forms::Form form;

private:
    std::filesystem::path previousDirectory_;
};

}  // namespace qrvn::testing
