/*
 * Builds the other readings of a typed city and state. SplitAtFirstComma turns a search text into
 * a capitalised, trimmed pair. StateReadings and CityReadings gather each part's variants without
 * repeats, in the order to try them. ForgivingAlternatives pairs them, with state readings in the
 * outer loop, and drops the pair equal to what was typed.
 */
#include "search_text/alternatives.h"

#include <algorithm>
#include <optional>

#include "search_text/city_forms.h"
#include "search_text/letters.h"
#include "search_text/state_names.h"
#include "store/zip_table.h"
#include "term/text_edge.h"

namespace qrvn::search_text {

std::optional<CityAndState> SplitAtFirstComma(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    // Only the first comma splits: "A, B, C" gives city "A" and state "B, C".
    return CityAndState{TrimBlanks(term::Capitals(text.substr(0, comma))),
                        TrimBlanks(term::Capitals(text.substr(comma + 1)))};
}

namespace {

void AddOnce(std::vector<std::string>& texts, std::string text) {
    // A repeat is dropped and the first copy keeps its place, so insertion order is trial order.
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
}

std::vector<std::string> StateReadings(const std::string& state) {
    std::vector<std::string> readings{state};
    if (const std::optional<std::string> code = StateCodeOf(state)) AddOnce(readings, *code);
    return readings;
}

std::vector<std::string> CityReadings(const std::string& city) {
    std::vector<std::string> readings{city};
    AddOnce(readings, PlainLetters(city));
    // The loop runs over a copy because AddOnce grows readings; spellings found here are not
    // expanded again. "ST. LOUIS" keeps itself, skips its identical plain letters, and gains SAINT
    // LOUIS.
    const std::vector<std::string> spelledAs = readings;
    for (const std::string& spelling : spelledAs) {
        for (std::string other : OtherCitySpellings(spelling)) AddOnce(readings, std::move(other));
    }
    return readings;
}

}  // namespace

std::vector<CityAndState> ForgivingAlternatives(const CityAndState& typed) {
    std::vector<CityAndState> alternatives;
    for (const std::string& state : StateReadings(typed.state)) {
        for (const std::string& city : CityReadings(typed.city)) {
            CityAndState reading{city, state};
            // Each list starts with the part as typed, so only the first pairing is skipped.
            if (reading != typed) alternatives.push_back(std::move(reading));
        }
    }
    return alternatives;
}

// substr clamps the count, so a state shorter than the column stays whole.
std::string StateAsSought(const std::string& state) { return state.substr(0, PlaceOf(ZipField::State).width); }

}  // namespace qrvn::search_text
