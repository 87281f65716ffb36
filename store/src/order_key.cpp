#include "order_key.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text_order.h"

namespace qrvn {

namespace {

// The one or two bytes of one character (see the encoding in order_key.h).
struct CharacterKey {
    std::uint8_t length;
    std::array<char, 2> bytes;
};

// The first byte of every character of two bytes: kLowEscape for codes 0 and 1, kEscape
// for @ and the characters ranked between it and the letters.
constexpr char kLowEscape = 0x01;
constexpr char kEscape = 0x40;

constexpr std::array<CharacterKey, 256> BuildCharacterKeys() {
    std::array<CharacterKey, 256> keys{};
    auto single = [](int byte) { return CharacterKey{1, {static_cast<char>(byte), 0}}; };
    auto escaped = [](char first, int second) { return CharacterKey{2, {first, static_cast<char>(second)}}; };
    keys[0] = escaped(kLowEscape, 1);
    keys[1] = escaped(kLowEscape, 2);
    for (int code = 2; code <= 63; ++code) keys[code] = single(code);
    int second = 1;
    keys['@'] = escaped(kEscape, second++);
    for (int code = 91; code <= 96; ++code) keys[code] = escaped(kEscape, second++);
    for (int code = 123; code <= 127; ++code) keys[code] = escaped(kEscape, second++);
    for (int letter = 'A'; letter <= 'Z'; ++letter) keys[letter] = keys[letter - 'A' + 'a'] = single(letter);
    for (int code = 128; code <= 255; ++code) keys[code] = single(FoldedLatin1Code(code) - 37);
    return keys;
}

// Made as the program is built, so that no program computes it as it starts.
constexpr std::array<CharacterKey, 256> CharacterKeys = BuildCharacterKeys();

}  // namespace

char* WriteOrderKey(std::string_view text, char* out) {
    for (const char c : WithoutTrailingBlanks(text.substr(0, TextOrderLength))) {
        const CharacterKey& bytes = CharacterKeys[static_cast<unsigned char>(c)];
        out[0] = bytes.bytes[0];
        out[1] = bytes.bytes[1];
        out += bytes.length;
    }
    return out;
}

void AppendOrderKey(std::string_view text, std::string& key) {
    const std::size_t start = key.size();
    key.resize(start + 2 * std::min(text.size(), TextOrderLength));
    key.resize(static_cast<std::size_t>(WriteOrderKey(text, key.data() + start) - key.data()));
}

std::string OrderKey(std::string_view text) {
    std::string key;
    AppendOrderKey(text, key);
    return key;
}

std::string JoinedOrderKey(const std::vector<std::string>& keys) {
    std::string joined;
    for (const std::string& key : keys) {
        if (&key != &keys.front()) joined.push_back(kOrderKeySeparator);
        joined += key;
    }
    return joined;
}

}  // namespace qrvn
