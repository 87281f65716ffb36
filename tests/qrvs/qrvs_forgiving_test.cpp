// QRVS reads search text as people write it: a state's name or usual abbreviation for
// its code, "St." for SAINT (and Ft., Mt.), letters with accents as plain letters. A
// search that finds its rows as typed lists exactly what it always has.

#include <gtest/gtest.h>

#include "tests/qrvs/quick_fixture.h"

namespace qrvn::testing {
namespace {

// In the order of the STATE index: AL ATHENS; CA LOS ANGELES; GA ATHENS (two); IN FORT
// WAYNE; KS ST JOHN; MI ATHENS, JACKSON, SAINT LOUIS; MO SAINT LOUIS (two); MS JACKSON;
// NM ESPANOLA; NY MOUNT VERNON.
const std::vector<std::string> ForgivingRows = {
    "30601|GA|ATHENS|706",       "30602|GA|ATHENS|706",      "35611|AL|ATHENS|256",    "49011|MI|ATHENS|269",
    "63101|MO|SAINT LOUIS|314",  "63102|MO|SAINT LOUIS|314", "87532|NM|ESPANOLA|505",  "46802|IN|FORT WAYNE|260",
    "10550|NY|MOUNT VERNON|914", "67576|KS|ST JOHN|620",     "90001|CA|LOS ANGELES|323", "49201|MI|JACKSON|517",
    "39201|MS|JACKSON|601",      "48880|MI|SAINT LOUIS|989",
};

const std::string AthensOfGeorgia = Row("GA", "ATHENS", "30601", "706") + Row("GA", "ATHENS", "30602", "706");
const std::string SaintLouis = Row("MO", "SAINT LOUIS", "63101", "314") + Row("MO", "SAINT LOUIS", "63102", "314");
const std::string Espanola = Row("NM", "ESPANOLA", "87532", "505");

struct Case {
    std::vector<std::string> arguments;
    std::string out;
};

void ExpectListings(const QuickInstall& install, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const ProcessResult result = install.Run(c.arguments);
        EXPECT_EQ(result.out, c.out) << Shown(c.arguments);
        EXPECT_EQ(result.err, "") << Shown(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << Shown(c.arguments);
    }
}

TEST(QrvsForgiving, FindsTheRowsTheTextMeans) {
    const QuickInstall install(ForgivingRows);
    ExpectListings(
        install,
        {
            // The search line shows the text as typed; the rows are those it means.
            {{"Athens,", "Georgia"}, Header("ATHENS, GEORGIA") + AthensOfGeorgia + NoMoreMatches},
            {{"athens,", "ga."}, Header("ATHENS, GA.") + AthensOfGeorgia + NoMoreMatches},
            {{"Los", "Angeles,", "Calif."}, Header("LOS ANGELES, CALIF.") + Row("CA", "LOS ANGELES", "90001", "323") + NoMoreMatches},
            {{"St.", "Louis,", "MO"}, Header("ST. LOUIS, MO") + SaintLouis + NoMoreMatches},
            {{"St", "Louis,", "Missouri"}, Header("ST LOUIS, MISSOURI") + SaintLouis + NoMoreMatches},
            {{"St.", "Louis,", "MI"}, Header("ST. LOUIS, MI") + Row("MI", "SAINT LOUIS", "48880", "989") + SaintLouis + NoMoreMatches},
            {{"Ft.", "Wayne,", "Ind."}, Header("FT. WAYNE, IND.") + Row("IN", "FORT WAYNE", "46802", "260") + NoMoreMatches},
            {{"Mt.", "Vernon,", "N.Y."}, Header("MT. VERNON, N.Y.") + Row("NY", "MOUNT VERNON", "10550", "914")},
            {{"Saint", "John,", "Kansas"}, Header("SAINT JOHN, KANSAS") + Row("KS", "ST JOHN", "67576", "620") + NoMoreMatches},
            // Options read the same way.
            {{"--state", "Georgia", "--format=csv"},
             "zip,state,city,area_code\r\n30601,GA,ATHENS,706\r\n30602,GA,ATHENS,706\r\n"},
            {{"--format=tsv", "--state", "mo", "--exact", "St.", "Louis"},
             "zip\tstate\tcity\tarea_code\n63101\tMO\tSAINT LOUIS\t314\n63102\tMO\tSAINT LOUIS\t314\n"},
        });
}

TEST(QrvsForgiving, KeepsTheTextAsTypedWhereItFindsItsRowsOrNothingElseDoes) {
    const QuickInstall install(ForgivingRows);
    ExpectListings(
        install,
        {
            {{"Athens,", "MI"}, Header("ATHENS, MI") + Row("MI", "ATHENS", "49011", "269") + NoMoreMatches},
            {{"St", "John,", "KS"}, Header("ST JOHN, KS") + Row("KS", "ST JOHN", "67576", "620") + NoMoreMatches},
            // A state of more than two letters is sought as its first two, as the seek
            // cuts it: an Athens or a Jackson in MI is the text's own row, so no name is
            // read.
            {{"Athens,", "Mississippi"}, Header("ATHENS, MISSISSIPPI") + Row("MI", "ATHENS", "49011", "269") + NoMoreMatches},
            {{"Jackson,", "Mississippi"}, Header("JACKSON, MISSISSIPPI") + Row("MI", "JACKSON", "49201", "517") + NoMoreMatches},
            {{"Jackson,", "MIX"}, Header("JACKSON, MIX") + Row("MI", "JACKSON", "49201", "517") + NoMoreMatches},
            {{"Jackson,", "MS"}, Header("JACKSON, MS") + Row("MS", "JACKSON", "39201", "601") + NoMoreMatches},
            {{"St.", "Nowhere,", "MO"}, Header("ST. NOWHERE, MO") + NoMoreMatches},
            {{"Athens,", "ZZ"}, Header("ATHENS, ZZ")},
        });
}

TEST(QrvsForgiving, LettersWithAccentsFindTheirPlainLetters) {
    const QuickInstall install(ForgivingRows);
    {
        const ProgramLocale utf8("C.UTF-8");
        ExpectListings(install, {{{"Espa\xC3\xB1ola,", "NM"}, Header("ESPA\xC3\x91OLA, NM") + Espanola + NoMoreMatches}});
    }
    const ProgramLocale singleByte("C");
    ExpectListings(install, {{{"Espa\xF1ola,", "NM"}, Header("ESPA\xD1OLA, NM") + Espanola + NoMoreMatches}});
}

}  // namespace
}  // namespace qrvn::testing
