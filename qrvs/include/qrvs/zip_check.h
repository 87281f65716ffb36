#pragma once
// Whether a list's zip code, city and state belong together, by the zip code table held
// in memory: every row read once, so that a list of any length costs one lookup in
// memory per row, not a seek in the store.
//
// A row's status, the first that applies:
//   bad_zip ...... the zip code is no zip code (search_text::ZipAsWritten: "501" and
//                  "49085-1234" are read as people mean them)
//   unknown_zip .. no row of the table has it
//   ok ........... a row of the zip code has the state and the city given, where given
//   wrong_state .. the state given is not the zip code's (or names no state)
//   wrong_city ... the city given is not the zip code's
// The state and the city are compared as people write them: a state by its code, its
// name or its usual abbreviation (search_text::StateCodeOf), a city by its CityKey
// (search_text/city_forms.h: letter case, accents, blanks, St./Ft./Mt.); a city that
// fills its column of 25 characters stands for every longer name that begins with it,
// as the table cuts names ("LITTLE ROCK AIR FORCE BASE" is LITTLE ROCK AIR FORCE BAS).
// An empty field (or one of blanks) gives nothing to compare.
//
// Texts are a list's bytes: UTF-8, or taken as Latin-1 where they are not UTF-8. A
// UTF-8 character beyond Latin-1 can match no city of the table.
//
// Choices made here:
//   - Only rows whose zip code is five digits are held; the shipped table has no other.
//   - Where several rows have one zip code, the first in zip code order that matches
//     is the answer; when none does, the first whose state matches (wrong_city), else
//     the first (wrong_state).
//
// Failures: loading throws StoreError (store.h).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/store.h"

namespace qrvn::quick {

enum class ZipStatus { Ok, WrongState, WrongCity, UnknownZip, BadZip };
inline constexpr std::size_t ZipStatusCount = 5;

// "ok", "wrong_state", "wrong_city", "unknown_zip", "bad_zip".
const char* StatusName(ZipStatus status);

// A row of the table as held: its texts as stored, without their blank fill.
struct HeldRow {
    std::string zip;
    std::string state;
    std::string city;
    std::string areaCode;
    std::string stateKey;  // the state in capitals
    std::string cityKey;   // search_text::CityKey(city)
};

struct ZipAnswer {
    ZipStatus status;
    const HeldRow* row;  // the zip code's row shown beside the list's; none for bad_zip, unknown_zip
};

class ZipCheck {
public:
    // Reads every row of the table open under handle (its ZIP index is made current).
    explicit ZipCheck(TableHandle handle);
    ZipCheck(const ZipCheck&) = delete;
    ZipCheck& operator=(const ZipCheck&) = delete;

    // The answer for a list's zip code, city and state (none: the list has no such column).
    ZipAnswer Check(std::string_view zip, std::optional<std::string_view> city, std::optional<std::string_view> state);

private:
    // The code a list's state names; empty when it names none.
    const std::string& StateCode(std::string_view state);

    std::vector<HeldRow> rows_;  // in zip code order
    // For each five-digit zip code, the first of its rows in rows_ and how many.
    struct Place {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    std::vector<Place> places_;
    std::unordered_map<std::string, std::string> stateCodes_;  // the states read so far
    std::string twoLetters_;  // the code of a state of two letters
    std::string cityKey_;
};

}  // namespace qrvn::quick
