#include "text_order.h"

#include <array>
#include <cstdint>

#include "store/store.h"

namespace qrvn {

namespace {

// Ranks, lowest first: codes 0-64, then 91-96, then 123-127, then the letters (a small
// letter with its capital), then 128-255 in code order, each small letter from 0xE0 on
// with its capital (FoldedLatin1Code).
constexpr std::array<std::uint8_t, 256> BuildRanks() {
    std::array<std::uint8_t, 256> ranks{};
    int next = 0;
    auto rankRange = [&](int from, int to) {
        for (int code = from; code <= to; ++code) ranks[code] = static_cast<std::uint8_t>(next++);
    };
    rankRange(0, 64);
    rankRange(91, 96);
    rankRange(123, 127);
    for (int letter = 'A'; letter <= 'Z'; ++letter) {
        ranks[letter] = static_cast<std::uint8_t>(next);
        ranks[letter - 'A' + 'a'] = static_cast<std::uint8_t>(next);
        ++next;
    }
    for (int code = 128; code <= 255; ++code) {
        ranks[code] = FoldedLatin1Code(code) == code ? static_cast<std::uint8_t>(next++) : ranks[FoldedLatin1Code(code)];
    }
    return ranks;
}

// Made as the program is built, so that no program computes it as it starts.
constexpr std::array<std::uint8_t, 256> Ranks = BuildRanks();

std::uint8_t RankOf(char c) { return Ranks[static_cast<unsigned char>(c)]; }

std::string_view OrderedPart(std::string_view text) {
    return WithoutTrailingBlanks(text.substr(0, TextOrderLength));
}

}  // namespace

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

int CompareInTextOrder(std::string_view a, std::string_view b) {
    a = OrderedPart(a);
    b = OrderedPart(b);
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const int difference = RankOf(a[i]) - RankOf(b[i]);
        if (difference != 0) return difference;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

int TextCompare(std::string_view a, std::string_view b) {
    const int order = CompareInTextOrder(a, b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace qrvn
