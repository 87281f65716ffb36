/*
 * Fixture that drives the main window through the form model against a QRVN.DBZ in a scratch
 * folder. The constructor makes that folder current before BeginRun, so the program finds the
 * database there. The destructor calls CloseAll before restoring the previous folder. The checking
 * helpers open the same table under handle 9, read it and close it again, so the program's own
 * position is never touched. Window, record buffer and table are all compared as "ZIP|ST|CITY|AC"
 * strings with trailing blanks cut.
 */
#include "tests/qrvn/app/app_test.h"

#include "app/bindings.h"
#include "app/program_state.h"
#include "window/frm_main.h"
#include "store/store.h"
#include "tests/support/fixture.h"

namespace qrvn::testing {

// Deliberately out of zip order. Sorted by zip code they run 10001, 35611, 45701, 48001, 49085,
// 49224, 49501, 99501, and the browse tests rely on that order.
const std::vector<std::string> SampleRows = {
    "49085|MI|SAINT JOSEPH|616", "10001|NY|NEW YORK|212",   "49224|MI|ALBION|517",
    "45701|OH|ATHENS|740",       "49501|MI|GRAND RAPIDS|616", "99501|AK|ANCHORAGE|907",
    "35611|AL|ATHENS|256",       "48001|MI|ALGONAC|810",
};

const std::string ReportedRow = "49085-1234|MI|SAINT JOSEPH|616";
// The report uses CRLF line ends, pads the city with blanks and ends with a form feed line.
const std::string ReportOfReportedRow =
    "Single Entry Report\r\n"
    "\r\n"
    "City.......:  SAINT JOSEPH             \r\n"
    "State......:  MI\r\n"
    "Zip Code...:  49085-1234\r\n"
    "Area Code..:  616\r\n"
    "\r\n"
    "\f\r\n";

namespace {

// The tests read the table under this handle, beside the program's own.
constexpr TableHandle CheckingHandle = 9;

std::string WithoutTrailingBlanks(std::string text) {
    // When the text is empty or all blanks, find_last_not_of gives npos and npos + 1 wraps to 0,
    // so the whole text is erased: "   " becomes "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Joined(const std::vector<std::string>& fields) {
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Bars go only between fields, so four empty fields give "|||".
        if (i > 0) joined += '|';
        joined += WithoutTrailingBlanks(fields[i]);
    }
    return joined;
}

std::string RowOf(const ZipCodeRecord& record) {
    return Joined({record.Get(ZipField::ZipCode), record.Get(ZipField::State), record.Get(ZipField::City),
                   record.Get(ZipField::AreaCode)});
}

}  // namespace

AppTest::AppTest()
    : form(FrmMain(), app::BindingTable(), dialogs), previousDirectory_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.Path());
    app::BeginRun(form);
}

AppTest::~AppTest() {
    CloseAll();
    std::filesystem::current_path(previousDirectory_);
}

void AppTest::StartWith(const std::vector<std::string>& rows, bool withIndexes) {
    MakeZipDatabase(dir / DatabaseFileName, rows, withIndexes);
    Load();
}

void AppTest::Load() { form.Load(); }

void AppTest::TypeInto(const std::string& box, const std::string& text) {
    form.Focus(box);
    form.Type(text);
}

// Splits at bars. Boxes past the last field get empty text. For example, "1|MI" sets zip "1" and
// state "MI", then the find from the end gives npos, so the city and area code get "".
void AppTest::ShowInBoxes(const std::string& row) {
    std::size_t start = 0;
    for (const char* box : {"txtZipCode", "txtState", "txtCity", "txtAreaCode"}) {
        const std::size_t bar = row.find('|', start);
        form.SetText(box, row.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        start = bar == std::string::npos ? row.size() : bar + 1;
    }
}

std::string AppTest::OnWindow() const {
    return Joined({form.GetText("txtZipCode"), form.GetText("txtState"), form.GetText("txtCity"),
                   form.GetText("txtAreaCode")});
}

std::string AppTest::InBuffer() { return RowOf(app::RecordBuffer); }

// Walks the whole table, from MoveFirst until AtEnd, in the order of the chosen index, then closes
// the handle again.
std::vector<std::string> AppTest::TableRows(const std::string& index) {
    OpenTable(DatabaseFileName, ZipTableName, CheckingHandle, ZipTableDescriptor());
    SetIndex(CheckingHandle, index);
    std::vector<std::string> rows;
    ZipCodeRecord record;
    for (MoveFirst(CheckingHandle); !AtEnd(CheckingHandle); MoveNext(CheckingHandle)) {
        ReadRecord(CheckingHandle, record.Bytes());
        rows.push_back(RowOf(record));
    }
    CloseTable(CheckingHandle);
    return rows;
}

std::string AppTest::IndexCalled(const std::string& indexName) {
    OpenTable(DatabaseFileName, ZipTableName, CheckingHandle, ZipTableDescriptor());
    SetIndex(CheckingHandle, indexName);
    const std::string name = GetIndex(CheckingHandle);
    CloseTable(CheckingHandle);
    return name;
}

void PrintTo(const Box& box, std::ostream* out) {
    *out << box.kind << " \"" << box.message << "\" titled \"" << box.title << '"';
}

std::vector<Box> AppTest::Boxes() const {
    std::vector<Box> boxes;
    for (const AskedBox& asked : dialogs.Asked()) {
        // Any other button set is shown as its number, so an unexpected box still prints as
        // something distinct.
        const std::string kind = asked.input                               ? "Input"
                                 : asked.buttons == forms::ButtonsYesNo ? "YesNo"
                                 : asked.buttons == forms::ButtonsOk    ? "OK"
                                                                        : std::to_string(asked.buttons);
        boxes.push_back({kind, asked.message, asked.title});
    }
    return boxes;
}

void AppTest::Script(const std::vector<Answer>& answers) {
    // std::visit sends an int to the button overload and a string to the input overload of Answer.
    for (const Answer& answer : answers) std::visit([this](const auto& given) { dialogs.Answer(given); }, answer);
}

}  // namespace qrvn::testing
