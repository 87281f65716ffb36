/*
 * Bytes go one at a time through mbrtowc with a kept conversion state. An incomplete character's
 * bytes collect in begun_, and failing bytes move to refused_. A completed character or a curses
 * key first flushes the refused bytes as one undecodable RawKey, so they come out before it.
 */
#include "forms/locale_characters.h"

#include <curses.h>

namespace qrvn::forms {

LocaleCharacters::LocaleCharacters() : state_{} {}

void LocaleCharacters::Refuse() {
    refused_ += begun_;
    begun_.clear();
    // After mbrtowc fails the conversion state is unspecified, so it is reset here.
    state_ = std::mbstate_t{};
}

std::vector<RawKey> LocaleCharacters::Feed(int input) {
    if (input >= KEY_MIN) {
        Refuse();
        std::vector<RawKey> raws = Pause();
        raws.push_back(RawKey{input, true, ""});
        return raws;
    }
    return FeedByte(static_cast<char>(input));
}

std::vector<RawKey> LocaleCharacters::FeedByte(char byte) {
    wchar_t character = 0;
    // A result of -2 means the byte began or continued a character that is still incomplete.
    const std::size_t read = std::mbrtowc(&character, &byte, 1, &state_);
    if (read == static_cast<std::size_t>(-2)) {
        begun_ += byte;
        return {};
    }
    if (read == static_cast<std::size_t>(-1)) {
        const bool breaksOff = !begun_.empty();
        Refuse();
        // In UTF-8, C3 then 41: C3 is refused, then 41 is decoded on its own as 'A'.
        if (breaksOff) return FeedByte(byte);  // the byte may begin a character of its own
        refused_ += byte;
        return {};
    }
    begun_.clear();
    std::vector<RawKey> raws = Pause();
    raws.push_back(RawKey{static_cast<int>(character), false, ""});
    return raws;
}

std::vector<RawKey> LocaleCharacters::Pause() {
    Refuse();
    if (refused_.empty()) return {};
    std::vector<RawKey> raws{RawKey{0, false, refused_}};
    refused_.clear();
    return raws;
}

}  // namespace qrvn::forms
