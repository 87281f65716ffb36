#include "search_text/city_forms.h"

#include <algorithm>
#include <optional>

#include "search_text/letters.h"
#include "term/text_edge.h"

namespace qrvn::search_text {

namespace {

struct Word {
    const char* shortForm;  // as the table writes it, without the dot
    const char* longForm;
};

constexpr Word Words[] = {{"ST", "SAINT"}, {"STE", "SAINTE"}, {"FT", "FORT"}, {"MT", "MOUNT"}};

// The rest of city after its first word written as word with a dot ("ST.") or a blank
// ("ST "), trimmed; nothing when city does not begin so.
std::optional<std::string> AfterWord(std::string_view city, std::string_view word, bool dotAllowed) {
    if (!city.starts_with(word) || city.size() == word.size()) return std::nullopt;
    const char after = city[word.size()];
    if (after != ' ' && !(dotAllowed && after == '.')) return std::nullopt;
    return TrimBlanks(city.substr(word.size() + 1));
}

std::string Joined(std::string_view word, const std::string& rest) {
    return rest.empty() ? std::string(word) : std::string(word) + ' ' + rest;
}

}  // namespace

std::vector<std::string> OtherCitySpellings(std::string_view city) {
    std::vector<std::string> spellings;
    for (const Word& word : Words) {
        if (const std::optional<std::string> rest = AfterWord(city, word.shortForm, true)) {
            spellings.push_back(Joined(word.longForm, *rest));
        }
        if (const std::optional<std::string> rest = AfterWord(city, word.longForm, false); rest && !rest->empty()) {
            spellings.push_back(Joined(word.shortForm, *rest));
        }
    }
    return spellings;
}

std::string CityKey(std::string_view city) {
    // Most names are plain ASCII, whose capitals are a-z made A-Z.
    const bool ascii = std::all_of(city.begin(), city.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string plain = ascii ? std::string() : term::Capitals(PlainLetters(city));
    std::string key;
    key.reserve(city.size());
    for (const char c : ascii ? city : std::string_view(plain)) {
        if (c == ' ' && (key.empty() || key.back() == ' ')) continue;
        key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (!key.empty() && key.back() == ' ') key.pop_back();
    for (const Word& word : Words) {
        if (const std::optional<std::string> rest = AfterWord(key, word.shortForm, true)) return Joined(word.longForm, *rest);
    }
    return key;
}

}  // namespace qrvn::search_text
