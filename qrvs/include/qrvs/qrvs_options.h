#pragma once
// QRVS's command line. Without options it is the quick search as it has always been,
// "QRVS city name, state"; options (GNU style, cmdline/options.h) ask for a lookup:
//
//   qrvs CITY, STATE                       the quick search, pages of text
//   qrvs [OPTION]... [CITY[, STATE]]       a lookup
//     --zip=ZIP        rows whose zip code begins with ZIP, in zip code order
//     --area-code=AC   rows of area code AC, in city order
//     --state=ST       rows of state ST only, in city order
//     --exact          the city must be CITY, not merely begin with it
//     --format=FORMAT  text (the default), csv, tsv or json (qrvs/row_writer.h)
//     --no-header      csv and tsv without their header row
//     --summary        each area code of the rows once, with its number of zip codes
//                      (area_code_summary.h)
//     --help, --version
//   qrvs --check FILE [--columns=ZIP,CITY,STATE] [--format=FORMAT] [--no-header]
//                                          an address list checked (check_list.h); its
//                                          format csv (the default), tsv or json
//
// Wrong command lines (UsageError, usage_error.h; the program ends with status 2):
//   an option QRVS does not know, and the other failures of ParseOptions
//   --format with a value other than text, csv, tsv and json ... BadValue
//     "unknown format 'VALUE' (text, csv, tsv or json)"
//   a state after a comma as well as --state .................... BadValue
//     "a state after a comma and --state cannot go together"
//   --no-header with the text or the json format ............... BadValue
//     "--no-header goes with csv and tsv"
//   --check with a search (words, --zip, --area-code, --state,
//     --exact, --summary) ........................................ BadValue
//     "--check takes no search: give the list alone"
//   --check with --format=text ................................... BadValue
//     "--check writes csv, tsv or json"
//   --columns without --check .................................... BadValue
//     "--columns goes with --check"
//   --columns with more than three names or no zip code column ... BadValue
//     (list_columns.h)
//   a state that no reading and no row knows (lookup_answers.h) . BadValue
//     "unknown state 'ZZ'"
//   options but nothing to search for: no --zip, --area-code or
//   --state, and no comma in the words ........................... NoRequest
//     "nothing to search for: give CITY, STATE, --zip, --area-code or --state"
//
// Choices made where the command leaves them open:
//   - With --zip, --area-code or --state, the words give a city (and, after a comma, a
//     state) that narrow the rows; without them the words must hold a comma, as the
//     quick search's own do.
//   - A "?" anywhere in the arguments, in an option or its value as well, shows the
//     quick search's usage text before anything else is read (AsksForUsage), as it
//     always has: "qrvs -?" is no unknown option.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cmdline/command_line.h"
#include "qrvs/check_list.h"
#include "qrvs/lookup.h"
#include "qrvs/row_writer.h"
#include "term/text_edge.h"

namespace qrvn::quick {

extern const cmdline::ProgramText QrvsProgram;
std::span<const cmdline::OptionSpec> QrvsOptions();

// What QRVS's command line asks for, its texts as typed.
struct Request {
    bool withOptions = false;  // a lookup or a check; else the quick search of the words alone
    std::optional<Format> format;
    bool headerRow = true;  // --no-header: false
    bool exact = false;
    bool summary = false;                // --summary: the area codes of the rows
    std::optional<std::string> check;    // --check FILE
    std::optional<std::string> columns;  // --columns=ZIP,CITY,STATE
    std::optional<std::string> zip;
    std::optional<std::string> areaCode;
    std::optional<std::string> state;
    std::vector<std::string> words;
};

// Whether arguments ask for the quick search's usage text: a "?" in any of them.
bool AsksForUsage(const std::vector<std::string>& arguments);

// The request of the options read; throws UsageError for an unknown --format, for
// --no-header with a format that has no header row, and for --columns without --check.
Request ReadRequest(const cmdline::ParsedOptions& options);

// What a lookup asks for, its texts as stored text in capitals, trimmed (StoredArguments
// and CommandText of command_text.h); throws
// UsageError for the wrong command lines above. Nothing when a text holds a character
// that no row can hold (beyond Latin-1).
std::optional<Criteria> CriteriaOf(const Request& request, term::Charset charset);

// What --check asks for; throws UsageError for the wrong command lines above. Only for a
// request with check.
CheckRequest CheckRequestOf(const Request& request);

// The search line of the text format: the city and the state as the quick search shows
// them (city, ", ", state; ", ST" without a city; the city alone without a state), then
// "Zip Code ZIP" and "Area Code AC" where they are asked for, two blanks apart.
std::string SearchLineOf(const Criteria& criteria);

}  // namespace qrvn::quick
