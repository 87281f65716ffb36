#pragma once
// QRVS from what its command line asks for (qrvs_options.h) to its last line.
//
// The quick search (the words alone, "QRVS city name, state"): the usage text for a text
// without a comma (and RunUsage for a "?" anywhere), the message that the database cannot be located, or the
// paged listing; exit status 0 on each of them, as it has always been.
//
// A lookup (options): the rows in the format asked for (or their --summary); exit status
// 0 when it listed a row, 1 when it found none, said on standard error in the text
// format (lookup_answers.h), quiet in the others. A missing database is said on
// standard error, "qrvs: PATH can not be located.", with status 1.
//
// A check (--check): check_list.h.
//
// Either way:
//   a text with a character no row can hold (beyond Latin-1) .. status 1, on standard
//     error "qrvs: the search text holds a character beyond Latin-1, which the zip code
//     table cannot hold"
//   a text with bytes that are no UTF-8 in a UTF-8 locale
//     (a Latin-1 letter typed on a terminal set otherwise) ...... status 1, on standard
//     error "qrvs: the search text holds bytes that are no character of the locale's
//     character set (UTF-8)"
//   a wrong command line ...................................... status 2 (command_line.h)
//   a failing store operation ................................. status 1, on standard
//     error "qrvs: LOCATION: MESSAGE" (LOCATION is DatabaseLocation of the database path,
//     MESSAGE the store's own)
//   a layout file that cannot be used (site/layout.h) ......... status 1, on standard
//     error "qrvs: LAYOUT FILE: REASON"
//   standard output cannot take what is written (a full disk) . status 1, the failure on
//     standard error (program_messages.h); a closed pipe is quiet

#include "qrvs/qrvs_options.h"
#include "term/text_screen.h"

namespace qrvn::quick {

// Runs the request, the text format on screen, and gives the exit status.
int RunQuickSearch(const Request& request, term::TextScreen& screen);

// Shows the quick search's usage text (AsksForUsage) and gives the exit status: 0, or 1
// when it could not be written.
int RunUsage(term::TextScreen& screen);

}  // namespace qrvn::quick
