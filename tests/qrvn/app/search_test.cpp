// Quick Search, the zip code search and the area code search.

#include "tests/qrvn/app/app_test.h"

namespace qrvn::testing {
namespace {

const std::string QuickPrompt = "Enter your search as City, State or just ,State to jump to a state.\r\n";

const std::string NewYork = "10001|NY|NEW YORK|212";
const std::string AthensAl = "35611|AL|ATHENS|256";
const std::string AthensOh = "45701|OH|ATHENS|740";
const std::string Albion = "49224|MI|ALBION|517";
const std::string Algonac = "48001|MI|ALGONAC|810";
const std::string GrandRapids = "49501|MI|GRAND RAPIDS|616";
const std::string SaintJoseph = "49085|MI|SAINT JOSEPH|616";
const std::string Anchorage = "99501|AK|ANCHORAGE|907";

struct SearchCase {
    std::string menuItem;
    std::string typed;
    std::string found;      // on the window afterwards
    std::string afterNext;  // on the window after a following Next
};

void PrintTo(const SearchCase& tested, std::ostream* out) { *out << tested.menuItem << " \"" << tested.typed << '"'; }

class SeekingSearchTest : public AppTest, public ::testing::WithParamInterface<SearchCase> {};

// Typing in the boxes first: a search that runs past the end shows the record buffer
// again, so the typing is gone either way.
TEST_P(SeekingSearchTest, ShowsTheFirstRecordAtOrAfterTheKey) {
    StartWith(SampleRows);
    TypeInto("txtCity", "TYPED");
    dialogs.Answer(GetParam().typed);
    Choose(GetParam().menuItem);
    EXPECT_EQ(OnWindow(), GetParam().found);
    EXPECT_EQ(Status(), "");
    Choose("mnuNext");
    EXPECT_EQ(OnWindow(), GetParam().afterNext);
}

INSTANTIATE_TEST_SUITE_P(
    QuickSearch, SeekingSearchTest,
    ::testing::Values(SearchCase{"mnuSearchQuick", ",MI", Albion, Algonac},
                      SearchCase{"mnuSearchQuick", "MI", Albion, Algonac},
                      SearchCase{"mnuSearchQuick", "mi", Albion, Algonac},
                      SearchCase{"mnuSearchQuick", "SAINT JOSEPH,MI", SaintJoseph, NewYork},
                      SearchCase{"mnuSearchQuick", "  saint joseph , mi  ", SaintJoseph, NewYork},
                      SearchCase{"mnuSearchQuick", "grand, mi", GrandRapids, SaintJoseph},
                      SearchCase{"mnuSearchQuick", "Holland, MI", SaintJoseph, NewYork},
                      SearchCase{"mnuSearchQuick", "Zeeland, MI", NewYork, AthensOh},
                      SearchCase{"mnuSearchQuick", "athens, mi, x", GrandRapids, SaintJoseph},
                      SearchCase{"mnuSearchQuick", "Michigan", Albion, Algonac},
                      SearchCase{"mnuSearchQuick", "Nebraska", NewYork, AthensOh},
                      SearchCase{"mnuSearchQuick", " ,ak", Anchorage, AthensAl},
                      SearchCase{"mnuSearchQuick", "WY", NewYork, "|||"},
                      // Without a comma the text is a place in the state index, taken as
                      // it stands: cut to two letters, a leading blank before every state.
                      SearchCase{"mnuSearchQuick", "Alaska", AthensAl, Albion},
                      SearchCase{"mnuSearchQuick", " MI", Anchorage, AthensAl},
                      // Forgiving search text, tried only where the text as typed finds
                      // none of its rows: a state's name or abbreviation for its code,
                      // St. for SAINT, accented letters (Latin-1) as plain ones.
                      SearchCase{"mnuSearchQuick", "St. Joseph, Mich.", SaintJoseph, NewYork},
                      SearchCase{"mnuSearchQuick", "anchorage, alaska", Anchorage, AthensAl},
                      SearchCase{"mnuSearchQuick", "anch\xF6rage, ak", Anchorage, AthensAl},
                      // No reading finds its rows: where the text as typed lands.
                      SearchCase{"mnuSearchQuick", "St. Nowhere, Mich.", NewYork, AthensOh},
                      SearchCase{"mnuSearchQuick", "St. X, Wyoming", NewYork, "|||"}));

INSTANTIATE_TEST_SUITE_P(ZipCodeSearch, SeekingSearchTest,
                         ::testing::Values(SearchCase{"mnuSearchZipCode", "45701", AthensOh, Algonac},
                                           SearchCase{"mnuSearchZipCode", "49", SaintJoseph, Albion},
                                           SearchCase{"mnuSearchZipCode", " 99999", NewYork, AthensAl},
                                           SearchCase{"mnuSearchZipCode", "99999", NewYork, "|||"}));

INSTANTIATE_TEST_SUITE_P(AreaCodeSearch, SeekingSearchTest,
                         ::testing::Values(SearchCase{"mnuSearchAreaCode", "616", GrandRapids, SaintJoseph},
                                           SearchCase{"mnuSearchAreaCode", "907", Anchorage, "|||"}));

using SearchTest = AppTest;

// The text as typed lands where the seek takes it whenever it finds a row of its own
// there, a state of more than two letters being sought as its first two; the forgiving
// readings only where it finds none, and each of them only on rows of its own state.
TEST_F(SearchTest, QuickSearchReadsNamesOnlyWhereTheTextAsTypedFindsNoRowOfItsOwn) {
    const std::string JacksonMi = "49201|MI|JACKSON|517";
    const std::string SaintLouisMi = "48880|MI|SAINT LOUIS|989";
    const std::string SaintLouisMo = "63101|MO|SAINT LOUIS|314";
    const std::string JacksonMs = "39201|MS|JACKSON|601";
    struct Case {
        std::string typed;
        std::string found;
    };
    const Case cases[] = {
        {"Jackson, Mississippi", JacksonMi},
        {",Mississippi", JacksonMi},
        {"Missouri", JacksonMi},
        {" MI", Anchorage},
        {"Jackson, MS", JacksonMs},
        {"St. Louis, Missouri", SaintLouisMo},
        {"St. Louis, MI", SaintLouisMi},
        {"Jackson, Miss.", JacksonMi},
    };
    StartWith({JacksonMs, SaintLouisMo, Anchorage, SaintLouisMi, JacksonMi});
    for (const Case& c : cases) {
        Choose("mnuTop");
        dialogs.Answer(c.typed);
        Choose("mnuSearchQuick");
        EXPECT_EQ(OnWindow(), c.found) << c.typed;
    }
}

TEST_F(SearchTest, PromptsHaveNoTitle) {
    StartWith(SampleRows);
    for (const char* item : {"mnuSearchQuick", "mnuSearchZipCode", "mnuSearchAreaCode"}) {
        dialogs.Answer("");
        Choose(item);
    }
    EXPECT_EQ(Boxes(), (std::vector<Box>{{"Input", QuickPrompt, ""},
                                         {"Input", "Find what zip code?", ""},
                                         {"Input", "Search For Which Area Code? (ENTER Alone Aborts)", ""}}));
}

// An empty answer gives up: the typing stays, and the table does not move.
TEST_F(SearchTest, AnEmptyAnswerChangesNothing) {
    StartWith(SampleRows);
    Choose("mnuNext");
    TypeInto("txtCity", "TYPED");
    const std::string window = OnWindow();
    for (const char* item : {"mnuSearchQuick", "mnuSearchZipCode", "mnuSearchAreaCode"}) {
        dialogs.Answer("");
        Choose(item);
    }
    EXPECT_EQ(OnWindow(), window);
    EXPECT_EQ(dialogs.Asked().size(), 3u);
    Choose("mnuNext");
    EXPECT_EQ(OnWindow(), AthensOh);
}

TEST_F(SearchTest, SearchesLeaveTheStatusLineAlone) {
    StartWith(SampleRows);
    Choose("mnuPrevious");
    dialogs.Answer(",MI");
    Choose("mnuSearchQuick");
    EXPECT_EQ(OnWindow(), Albion);
    EXPECT_EQ(Status(), "BOF");
}

// Not located: the box names the typed code, and the window, the record buffer, the
// index and the current record are as before; Update then changes the record that was
// current, and Next goes on in zip code order.
TEST_F(SearchTest, AreaCodeNotLocatedPutsEverythingBack) {
    StartWith(SampleRows);
    Choose("mnuNext");
    form.SetText("txtCity", "ATHENS X");
    const std::string window = OnWindow();
    dialogs.Answer("600");
    dialogs.Answer(forms::AnswerOk);
    Choose("mnuSearchAreaCode");
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], (Box{"OK", "600 not located", ""}));
    EXPECT_EQ(OnWindow(), window);
    EXPECT_EQ(InBuffer(), AthensAl);
    EXPECT_EQ(Status(), "");

    Choose("mnuEdit");
    EXPECT_EQ(InBuffer(), "35611|AL|ATHENS X|256");
    Choose("mnuNext");
    EXPECT_EQ(OnWindow(), AthensOh);
    const std::vector<std::string> rows = TableRows();
    EXPECT_EQ(rows.at(1), "35611|AL|ATHENS X|256");
    EXPECT_EQ(rows.at(6), GrandRapids);
}

struct PlaceCase {
    std::string name;
    std::vector<std::string> before;                      // menu items that set the place up
    std::vector<Answer> answers;          // for the boxes they open
    std::string next;                 // Next after the failed search
    std::string previous;             // Previous after that
};

void PrintTo(const PlaceCase& tested, std::ostream* out) { *out << tested.name; }

class NotLocatedPlaceTest : public AppTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(NotLocatedPlaceTest, KeepsTheTablesPlace) {
    StartWith(SampleRows);
    Script(GetParam().answers);
    for (const std::string& item : GetParam().before) Choose(item);
    dialogs.Answer("999");
    dialogs.Answer(forms::AnswerOk);
    Choose("mnuSearchAreaCode");
    Choose("mnuNext");
    EXPECT_EQ(OnWindow(), GetParam().next);
    Choose("mnuPrevious");
    EXPECT_EQ(OnWindow(), GetParam().previous);
}

INSTANTIATE_TEST_SUITE_P(
    AreaCodeSearch, NotLocatedPlaceTest,
    ::testing::Values(PlaceCase{"OnARecord", {"mnuNext", "mnuNext"}, {}, Algonac, AthensOh},
                      PlaceCase{"PastTheEnd", {"mnuBottom", "mnuNext"}, {}, "|||", Anchorage},
                      PlaceCase{"BeforeTheBeginning", {"mnuPrevious"}, {}, NewYork, "|||"},
                      PlaceCase{"OnTheStateIndex", {"mnuSearchQuick"}, {std::string(",AL")}, Albion, AthensAl},
                      // the reopened table: no index current and no position yet
                      PlaceCase{"AfterReindex",
                                {"mnuUtilsReindex"},
                                {forms::AnswerYes, forms::AnswerOk},
                                SaintJoseph,
                                "|||"}),
    NamedCase());

// Among records that are alike to the byte, the one that was current stays current.
TEST_F(SearchTest, AreaCodeNotLocatedKeepsTheRightOneOfEqualRecords) {
    StartWith({"10001|NY|NEW YORK|212", "20001|DC|WASHINGTON|202", "10001|NY|NEW YORK|212",
               "30001|GA|ATLANTA|404", "10001|NY|NEW YORK|212"});
    Choose("mnuNext");
    Choose("mnuNext");  // the third of the three equal records in zip code order
    dialogs.Answer("999");
    dialogs.Answer(forms::AnswerOk);
    Choose("mnuSearchAreaCode");
    form.SetText("txtCity", "CHANGED");
    Choose("mnuEdit");
    EXPECT_EQ(TableRows(), (std::vector<std::string>{"10001|NY|NEW YORK|212", "10001|NY|NEW YORK|212",
                                                     "10001|NY|CHANGED|212", "20001|DC|WASHINGTON|202",
                                                     "30001|GA|ATLANTA|404"}));
}

// The record buffer still holds a deleted record whose area code was the highest; the
// seek runs past the end, and the stale buffer must not count as found.
TEST_F(SearchTest, AreaCodeOfADeletedRecordIsNotLocated) {
    StartWith(SampleRows);
    Choose("mnuBottom");
    Choose("mnuConfirmDelete");
    ASSERT_EQ(InBuffer(), Anchorage);
    dialogs.Answer("907");
    dialogs.Answer(forms::AnswerOk);
    Choose("mnuSearchAreaCode");
    EXPECT_EQ(Boxes().back(), (Box{"OK", "907 not located", ""}));
    EXPECT_EQ(OnWindow(), "|||");
}

}  // namespace
}  // namespace qrvn::testing
