// QRVS: lists the zip codes of a city in a state, e.g. "QRVS Saint Joseph, MI".
// Exit status 0 on every way out of its own; 1 after a failure of the store or of the
// installation's layout file, whose message goes to standard error, and when the search
// text holds a character that the zip code table cannot hold (beyond Latin-1), which is
// said on standard error.

#include <cstdio>
#include <exception>
#include <optional>

#include "quick/command_text.h"
#include "quick/quick_search.h"
#include "store/store.h"
#include "term/text_screen.h"

int main(int argc, char** argv) {
    using namespace qrvn;
    const std::unique_ptr<term::TextScreen> screen = term::OpenTextScreen(term::Keyboard::ControllingTerminal);
    const std::optional<std::vector<std::string>> arguments =
        quick::StoredArguments({argv + 1, argv + argc}, term::LocaleCharset());
    if (!arguments) {
        std::fputs("The search text holds a character beyond Latin-1, which the zip code table cannot hold.\n", stderr);
        return 1;
    }
    try {
        quick::QuickSearch(quick::CommandText(*arguments), *screen);
    } catch (const std::exception& failure) {  // the store's, or the layout file's
        CloseAll();
        screen->Flush();
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
