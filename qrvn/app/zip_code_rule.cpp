// The zip code box rule: the box never holds more than five characters nor ends in a blank.

#include <algorithm>

#include "app/commands.h"
#include "app/program_state.h"

namespace qrvn::app {

namespace {
constexpr std::size_t ZipCodeBoxLength = 5;
}

void ZipCodeRule() {
    std::string text = Window().GetText(control::txtZipCode);
    text.erase(text.find_last_not_of(' ') + 1);
    text.resize(std::min(text.size(), ZipCodeBoxLength));
    Window().SetText(control::txtZipCode, text);
}

}  // namespace qrvn::app
