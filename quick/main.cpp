// QRVS: lists the zip codes of a city in a state, e.g. "QRVS Saint Joseph, MI".
// Exit status 0 on every way out of its own; 1 after a store failure, whose message
// goes to standard error.

#include <cstdio>

#include "quick/command_text.h"
#include "quick/console.h"
#include "quick/quick_search.h"
#include "store/store.h"

int main(int argc, char** argv) {
    const std::unique_ptr<qrvn::quick::Console> console = qrvn::quick::MakeConsole();
    try {
        qrvn::quick::QuickSearch(qrvn::quick::CommandText({argv + 1, argv + argc}), *console);
    } catch (const qrvn::StoreError& failure) {
        qrvn::CloseAll();
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
