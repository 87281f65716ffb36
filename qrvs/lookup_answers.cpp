#include "qrvs/lookup_answers.h"

#include <optional>
#include <vector>

#include "cmdline/usage_error.h"
#include "qrvs/row_writer.h"
#include "search_text/city_forms.h"
#include "search_text/closest_names.h"
#include "search_text/row_match.h"
#include "search_text/state_names.h"
#include "store/zip_table.h"
#include "term/text_edge.h"

namespace qrvn::quick {

namespace {

// How many close cities the line names at most.
constexpr std::size_t CitiesNamed = 3;

// The cities of state (stored text, as the table holds it), in city order, each once.
std::vector<std::string> CitiesOf(TableHandle handle, const std::string& state) {
    std::vector<std::string> cities;
    SetIndex(handle, "State");
    SeekGreaterOrEqual(handle, {state});
    ZipCodeRecord record;
    for (; !AtEnd(handle); MoveNext(handle)) {
        ReadRecord(handle, record.Bytes());
        if (!search_text::FieldMatches(record.Get(ZipField::State), state, search_text::Match::Equals)) break;
        const std::string city(FieldValue(record, ZipField::City));
        if (cities.empty() || cities.back() != city) cities.push_back(city);
    }
    return cities;
}

// The state criteria asks for as the table has it: the code it names, else as typed.
std::string StateOf(const std::string& asked) { return search_text::StateCodeOf(asked).value_or(asked); }

// ", the closest in ST: A, B" for the cities of the state nearest to the city asked for;
// empty where the state has that city, or none near it.
std::string ClosestCities(TableHandle handle, const Criteria& criteria) {
    if (!criteria.city || criteria.city->empty() || !criteria.state) return {};
    const std::string state = StateOf(*criteria.state);
    const std::string asked = search_text::CityKey(*criteria.city);
    std::vector<std::string> keys;
    for (const std::string& city : CitiesOf(handle, state)) {
        std::string key = search_text::CityKey(city);
        if (criteria.cityMatch == search_text::Match::BeginsWith ? key.starts_with(asked) : key == asked) return {};
        keys.push_back(std::move(key));
    }
    const std::vector<std::string> closest = search_text::ClosestNames(asked, keys, CitiesNamed);
    if (closest.empty()) return {};
    std::string named = "; the closest in " + state + ": ";
    for (std::size_t i = 0; i < closest.size(); ++i) named += (i == 0 ? "" : ", ") + closest[i];
    return named;
}

}  // namespace

void RefuseUnknownState(TableHandle handle, const Criteria& criteria) {
    if (!criteria.state || criteria.state->empty() || search_text::StateCodeOf(*criteria.state)) return;
    SetIndex(handle, "State");
    SeekGreaterOrEqual(handle, {*criteria.state});
    ZipCodeRecord record;
    if (!AtEnd(handle)) {
        ReadRecord(handle, record.Bytes());
        if (search_text::FieldMatches(record.Get(ZipField::State), *criteria.state, search_text::Match::Equals)) return;
    }
    throw cmdline::UsageError(cmdline::UsageCode::BadValue,
                              "unknown state '" + term::ShowableText(*criteria.state, term::LocaleCharset()) + "'");
}

std::string NothingFound(TableHandle handle, const Criteria& criteria) {
    std::string asked;
    const auto add = [&asked](const std::string& part) { asked += (asked.empty() ? "" : ", ") + part; };
    if (criteria.city && !criteria.city->empty()) add("city " + *criteria.city);
    if (criteria.state) add("state " + *criteria.state);
    if (criteria.zipPrefix) add("zip code " + *criteria.zipPrefix);
    if (criteria.areaCode) add("area code " + *criteria.areaCode);
    return term::ShowableText("no row for " + asked + ClosestCities(handle, criteria), term::LocaleCharset());
}

}  // namespace qrvn::quick
