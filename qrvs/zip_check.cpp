#include "qrvs/zip_check.h"

#include <algorithm>

#include "qrvs/row_writer.h"
#include "search_text/city_forms.h"
#include "search_text/state_names.h"
#include "search_text/zip_as_written.h"
#include "store/zip_table.h"
#include "term/text_edge.h"

namespace qrvn::quick {

namespace {

constexpr std::size_t ZipCodes = 100000;
constexpr std::size_t RememberedStates = 4096;

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// text (a list's bytes, not plain ASCII) as stored text: UTF-8 decoded, other bytes
// taken as Latin-1; nothing when it holds a character beyond Latin-1.
std::optional<std::string> ListText(std::string_view text) {
    if (!term::IsText(text, term::Charset::Utf8)) return std::string(text);
    return term::StoredText(text, term::Charset::Utf8);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::size_t ZipNumber(std::string_view zip) {
    std::size_t number = 0;
    for (const char c : zip) number = number * 10 + static_cast<std::size_t>(c - '0');
    return number;
}

bool FiveDigits(std::string_view zip) {
    return zip.size() == 5 && std::all_of(zip.begin(), zip.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a list's city (its key) is row's: the same, or, where the row's city fills its
// column, one that begins with it (the table cut "LITTLE ROCK AIR FORCE BASE" to 25).
bool CityMatches(const HeldRow& row, const std::string& cityKey) {
    return row.cityKey == cityKey || (row.city.size() == PlaceOf(ZipField::City).width && cityKey.starts_with(row.cityKey));
}

}  // namespace

const char* StatusName(ZipStatus status) {
    switch (status) {
    case ZipStatus::Ok: return "ok";
    case ZipStatus::WrongState: return "wrong_state";
    case ZipStatus::WrongCity: return "wrong_city";
    case ZipStatus::UnknownZip: return "unknown_zip";
    case ZipStatus::BadZip: return "bad_zip";
    }
    return "";
}

ZipCheck::ZipCheck(TableHandle handle) : places_(ZipCodes) {
    SetIndex(handle, "Zip");
    MoveFirst(handle);
    ZipCodeRecord record;
    while (!AtEnd(handle)) {
        ReadRecord(handle, record.Bytes());
        MoveNext(handle);
        const std::string_view zip = FieldValue(record, ZipField::ZipCode);
        if (!FiveDigits(zip)) continue;
        const std::string state(FieldValue(record, ZipField::State));
        const std::string city(FieldValue(record, ZipField::City));
        rows_.push_back({std::string(zip), state, city, std::string(FieldValue(record, ZipField::AreaCode)),
                         term::Capitals(state), search_text::CityKey(city)});
    }
    for (std::uint32_t i = 0; i < rows_.size(); ++i) {
        Place& place = places_[ZipNumber(rows_[i].zip)];
        if (place.count++ == 0) place.first = i;
    }
}

const std::string& ZipCheck::StateCode(std::string_view state) {
    // Two letters name their own code, or no state, which no row has either.
    if (state.size() == 2 && IsLetter(state[0]) && IsLetter(state[1])) {
        twoLetters_.assign(state);
        for (char& c : twoLetters_) c = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
        return twoLetters_;
    }
    const auto known = stateCodes_.find(std::string(state));
    if (known != stateCodes_.end()) return known->second;
    const std::optional<std::string> text = IsAscii(state) ? std::string(state) : ListText(state);
    const std::optional<std::string> code = text ? search_text::StateCodeOf(*text) : std::nullopt;
    // A list names few states, however long it is; one naming ever new ones is not let
    // grow the memory without bound.
    if (stateCodes_.size() == RememberedStates) stateCodes_.clear();
    return stateCodes_.emplace(std::string(state), code.value_or("")).first->second;
}

ZipAnswer ZipCheck::Check(std::string_view zip, std::optional<std::string_view> city,
                          std::optional<std::string_view> state) {
    const std::optional<std::string> meant = search_text::ZipAsWritten(zip);
    if (!meant) return {ZipStatus::BadZip, nullptr};
    const Place place = places_[ZipNumber(*meant)];
    if (place.count == 0) return {ZipStatus::UnknownZip, nullptr};
    const HeldRow* const first = &rows_[place.first];
    const HeldRow* const last = first + place.count;

    const std::string* code = nullptr;
    if (state && state->find_first_not_of(' ') != std::string_view::npos) code = &StateCode(*state);
    bool cityGiven = false;
    bool cityReadable = true;
    if (city && IsAscii(*city)) {
        cityKey_ = search_text::CityKey(*city);
        cityGiven = !cityKey_.empty();
    } else if (city) {
        if (const std::optional<std::string> text = ListText(*city)) {
            cityKey_ = search_text::CityKey(*text);
            cityGiven = !cityKey_.empty();
        } else {
            cityGiven = true;
            cityReadable = false;
        }
    }
    const HeldRow* ofState = nullptr;
    for (const HeldRow* row = first; row != last; ++row) {
        if (code != nullptr && row->stateKey != *code) continue;
        if (ofState == nullptr) ofState = row;
        if (!cityGiven || (cityReadable && CityMatches(*row, cityKey_))) return {ZipStatus::Ok, row};
    }
    if (ofState == nullptr) return {ZipStatus::WrongState, first};
    return {ZipStatus::WrongCity, ofState};
}

}  // namespace qrvn::quick
