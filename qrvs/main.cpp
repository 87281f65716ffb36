// QRVS: lists rows of the zip code table, e.g. "QRVS Saint Joseph, MI" or
// "qrvs --zip 49085". Its command line and exit statuses: qrvs/qrvs_options.h and
// qrvs/quick_search.h.

#include <memory>
#include <string>
#include <vector>

#include "cmdline/command_line.h"
#include "qrvs/qrvs_options.h"
#include "qrvs/quick_search.h"
#include "store/store.h"
#include "term/text_screen.h"

int main(int argc, char** argv) {
    using namespace qrvn;
    MapSearchPagesAhead();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (quick::AsksForUsage(arguments)) {
        const std::unique_ptr<term::TextScreen> screen = term::OpenTextScreen(term::Keyboard::ControllingTerminal);
        return quick::RunUsage(*screen);
    }
    const cmdline::CommandLine commandLine =
        cmdline::ReadCommandLine(quick::QrvsProgram, quick::QrvsOptions(), arguments, cmdline::Words::Taken);
    if (commandLine.endWith) return *commandLine.endWith;
    quick::Request request;
    try {
        request = quick::ReadRequest(commandLine.options);
    } catch (const cmdline::UsageError& error) {
        return cmdline::AnswerUsageError(quick::QrvsProgram, error);
    }
    const std::unique_ptr<term::TextScreen> screen = term::OpenTextScreen(term::Keyboard::ControllingTerminal);
    return quick::RunQuickSearch(request, *screen);
}
