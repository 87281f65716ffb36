/*
 * Turns qrvs's parsed options into a Request, then into either search Criteria or a CheckRequest,
 * and refuses with a UsageError any combination that cannot go together. ReadRequest checks what
 * the options alone decide. CriteriaOf puts the words and option values into stored text and
 * builds the search. CheckRequestOf refuses any search given with --check. SearchLineOf rebuilds
 * the text format's search line from the criteria.
 */
#include "qrvs/qrvs_options.h"

#include <algorithm>
#include <iterator>

#include "qrvs/command_text.h"
#include "search_text/alternatives.h"

namespace qrvn::quick {

namespace {

// true marks each option that Help shows taking a value (zip, area-code, state, format, check,
// columns).
constexpr cmdline::OptionSpec Options[] = {
    {"zip", true},       {"area-code", true}, {"state", true},       {"exact", false},
    {"format", true},    {"no-header", false}, {"summary", false},   {"check", true},
    {"columns", true},   cmdline::HelpOption,  cmdline::VersionOption,
};

constexpr const char* Usage =
    "Usage: qrvs CITY, STATE\n"
    "  or:  qrvs [OPTION]... [CITY[, STATE]]\n"
    "  or:  qrvs --check FILE [OPTION]...\n";

constexpr const char* Help =
    "Usage: qrvs CITY, STATE\n"
    "  or:  qrvs [OPTION]... [CITY[, STATE]]\n"
    "  or:  qrvs --check FILE [OPTION]...\n"
    "List rows of the Quorvane zip code table: state, city, zip code, area code.\n"
    "\n"
    "CITY, STATE alone lists from the first row of STATE whose city is at or after\n"
    "CITY, for as long as the city begins with CITY: pages of 15 rows on a terminal.\n"
    "\n"
    "  --zip=ZIP          rows whose zip code begins with ZIP, in zip code order\n"
    "  --area-code=AC     rows of area code AC, by city\n"
    "  --state=ST         rows of state ST only, by city\n"
    "  --exact            the city must be CITY, not merely begin with it\n"
    "  --format=FORMAT    text (pages with a heading, the default), csv, tsv or json\n"
    "  --no-header        csv and tsv without their header row\n"
    "  --summary          in place of the rows, each area code among them once with\n"
    "                     its number of zip codes\n"
    "  --check=FILE       check an address list (CSV with a header row; - for\n"
    "                     standard input): each row again, with zip_status (ok,\n"
    "                     wrong_state, wrong_city, unknown_zip, bad_zip), zip_city,\n"
    "                     zip_state and zip_area_code; csv unless --format says\n"
    "  --columns=ZIP[,CITY[,STATE]]\n"
    "                     the list's columns, by their names in the header (found\n"
    "                     otherwise by names such as zip, zip code, city, state)\n"
    "  --help             show this help and end\n"
    "  --version          show the version and end\n"
    "\n"
    "With --zip, --area-code or --state, a CITY (and with the first two a STATE)\n"
    "narrows their rows. A state may be written as its code (GA), its name (Georgia)\n"
    "or its usual abbreviation (Ga.); St., Ft. and Mt. before a city also find\n"
    "Saint, Fort and Mount, and letters with accents find their plain letters.\n"
    "\n"
    "Exit status: 0 rows listed (for CITY, STATE alone: the listing shown; for\n"
    "--check: every row ok), 1 a search with options that found no row, a list with\n"
    "a row not ok, or a failure (said on standard error), 2 a wrong command line or\n"
    "a list that cannot be read.\n"
    "\n"
    "Examples:\n"
    "  qrvs Saint Joseph, MI\n"
    "  qrvs --zip 49085\n"
    "  qrvs --area-code 906 --format=csv\n"
    "  qrvs --state RI --format=json\n"
    "  qrvs --exact Athens, Georgia\n"
    "  qrvs --summary --exact Lansing, MI\n"
    "  qrvs --check customers.csv > checked.csv\n";

struct FormatName {
    const char* name;
    Format format;
};
constexpr FormatName FormatNames[] = {
    {"text", Format::Text}, {"csv", Format::Csv}, {"tsv", Format::Tsv}, {"json", Format::Json}};

// Names are compared exactly, so "CSV" or "Json" is refused with the list of known names.
Format FormatNamed(const std::string& name) {
    for (const FormatName& known : FormatNames) {
        if (name == known.name) return known.format;
    }
    throw cmdline::UsageError(cmdline::UsageCode::BadValue,
                              "unknown format '" + cmdline::ShownArgument(name) + "' (text, csv, tsv or json)");
}

}  // namespace

const cmdline::ProgramText QrvsProgram{"qrvs", Usage, Help};

std::span<const cmdline::OptionSpec> QrvsOptions() { return Options; }

// Any argument holding a '?' asks for the usage screen. main checks this before the command line
// is read, so "qrvs ?" never reaches option parsing.
bool AsksForUsage(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return argument.find('?') != std::string::npos; });
}

Request ReadRequest(const cmdline::ParsedOptions& options) {
    Request request;
    request.withOptions = options.Any();
    if (const std::optional<std::string> format = options.Value("format")) request.format = FormatNamed(*format);
    request.check = options.Value("check");
    request.headerRow = !options.Has("no-header");
    // This is the format in effect when --format is absent: csv for --check, text otherwise.
    // --no-header is judged against it, so "--check list.csv --no-header" passes, while
    // --no-header with a plain search is refused.
    const Format written = request.format.value_or(request.check ? Format::Csv : Format::Text);
    if (!request.headerRow && written != Format::Csv && written != Format::Tsv) {
        throw cmdline::UsageError(cmdline::UsageCode::BadValue, "--no-header goes with csv and tsv");
    }
    request.columns = options.Value("columns");
    // --columns only names a check list's columns, so without --check it is a usage error.
    if (request.columns && !request.check) {
        throw cmdline::UsageError(cmdline::UsageCode::BadValue, "--columns goes with --check");
    }
    request.exact = options.Has("exact");
    request.summary = options.Has("summary");
    request.zip = options.Value("zip");
    request.areaCode = options.Value("area-code");
    request.state = options.Value("state");
    request.words = options.WordArguments();
    return request;
}

std::optional<Criteria> CriteriaOf(const Request& request, term::Charset charset) {
    Criteria criteria;
    // Without --exact a city matches every city that begins with it.
    criteria.cityMatch = request.exact ? search_text::Match::Equals : search_text::Match::BeginsWith;
    bool stateAfterComma = false;
    if (!request.words.empty()) {
        const std::optional<std::vector<std::string>> stored = StoredArguments(request.words, charset);
        // When a word cannot be put into stored text for charset, no criteria are returned, before
        // any later check is made.
        if (!stored) return std::nullopt;
        const std::string commandText = CommandText(*stored);
        if (const std::optional<search_text::CityAndState> search = search_text::SplitAtFirstComma(commandText)) {
            criteria.city = search->city;
            criteria.state = search->state;
            // The state counts as given after a comma only when text follows the comma: "Athens,"
            // sets state to an empty text and leaves stateAfterComma false.
            stateAfterComma = !search->state.empty();
        } else {
            criteria.city = commandText;
        }
    }
    // Each option given overwrites its field with its stored text. --state thus replaces the empty
    // state of "Athens,", while a real state after a comma is refused just below.
    for (auto [typed, asked] : {std::pair{&request.zip, &criteria.zipPrefix}, std::pair{&request.areaCode, &criteria.areaCode},
                                std::pair{&request.state, &criteria.state}}) {
        if (!*typed) continue;
        const std::optional<std::vector<std::string>> stored = StoredArguments({**typed}, charset);
        if (!stored) return std::nullopt;
        *asked = CommandText(*stored);
    }
    if (request.state) {
        if (stateAfterComma) {
            throw cmdline::UsageError(cmdline::UsageCode::BadValue, "a state after a comma and --state cannot go together");
        }
        // stateBounds makes the state a bound of the listing: InRange then ends it at the first
        // row of another state, and AsSought leaves the state uncut.
        criteria.stateBounds = true;
    }
    // A city alone, e.g. "qrvs Athens" with no comma, has no state, zip or area code and is
    // refused. "Athens," passes, because its empty state is set.
    if (!criteria.zipPrefix && !criteria.areaCode && !criteria.state) {
        throw cmdline::UsageError(cmdline::UsageCode::NoRequest,
                                  "nothing to search for: give CITY, STATE, --zip, --area-code or --state");
    }
    return criteria;
}

CheckRequest CheckRequestOf(const Request& request) {
    // Any search word or search option beside --check is refused. --format=text is refused next,
    // and an absent --format gives csv.
    if (!request.words.empty() || request.zip || request.areaCode || request.state || request.exact || request.summary) {
        throw cmdline::UsageError(cmdline::UsageCode::BadValue, "--check takes no search: give the list alone");
    }
    if (request.format == Format::Text) {
        throw cmdline::UsageError(cmdline::UsageCode::BadValue, "--check writes csv, tsv or json");
    }
    // columns stays empty unless --columns is given, leaving FindColumns to look for the usual
    // names.
    CheckRequest check{*request.check, request.format.value_or(Format::Csv), request.headerRow, std::nullopt};
    if (request.columns) check.columns = ReadColumnNames(*request.columns);
    return check;
}

std::string SearchLineOf(const Criteria& criteria) {
    // A city "Athens" with state "MI" and area code 906 gives "Athens, MI  Area Code 906". With no
    // city, --state RI alone gives ", RI", since the state is always put after ", ".
    std::string line = criteria.city.value_or("");
    if (criteria.state) line += ", " + *criteria.state;
    const auto add = [&line](const std::string& part) { line += (line.empty() ? "" : "  ") + part; };
    if (criteria.zipPrefix) add("Zip Code " + *criteria.zipPrefix);
    if (criteria.areaCode) add("Area Code " + *criteria.areaCode);
    return line;
}

}  // namespace qrvn::quick
