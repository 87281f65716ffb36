#include "order_key.h"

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

constexpr char kEscape = 0x40;

std::array<CharacterKey, 256> BuildCharacterKeys() {
    std::array<CharacterKey, 256> keys{};
    auto single = [](int byte) { return CharacterKey{1, {static_cast<char>(byte), 0}}; };
    auto escaped = [](int second) { return CharacterKey{2, {kEscape, static_cast<char>(second)}}; };
    for (int code = 0; code <= 63; ++code) keys[code] = single(code);
    int second = 1;
    keys['@'] = escaped(second++);
    for (int code = 91; code <= 96; ++code) keys[code] = escaped(second++);
    for (int code = 123; code <= 127; ++code) keys[code] = escaped(second++);
    for (int letter = 'A'; letter <= 'Z'; ++letter) keys[letter] = keys[letter - 'A' + 'a'] = single(letter);
    for (int code = 128; code <= 255; ++code) keys[code] = single(code - 37);
    return keys;
}

const std::array<CharacterKey, 256> CharacterKeys = BuildCharacterKeys();

}  // namespace

void AppendOrderKey(std::string_view text, std::string& key) {
    for (const char c : WithoutTrailingBlanks(text.substr(0, TextOrderLength))) {
        const CharacterKey& bytes = CharacterKeys[static_cast<unsigned char>(c)];
        key.append(bytes.bytes.data(), bytes.length);
    }
}

std::string OrderKey(std::string_view text) {
    std::string key;
    AppendOrderKey(text, key);
    return key;
}

}  // namespace qrvn
