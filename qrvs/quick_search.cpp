#include "qrvs/quick_search.h"

#include <algorithm>

#include "cmdline/program_messages.h"
#include "qrvs/area_code_summary.h"
#include "qrvs/command_text.h"
#include "qrvs/lookup_answers.h"
#include "qrvs/pages.h"
#include "qrvs/row_writer.h"
#include "qrvs/text_rows.h"
#include "search_text/alternatives.h"
#include "site/layout.h"
#include "store/store.h"
#include "store/zip_table.h"

namespace qrvn::quick {

namespace {

constexpr TableHandle QuickHandle = 1;
constexpr int Found = 0;
constexpr int NotFound = 1;
constexpr int Failed = 1;

// Refuses the request's texts, which no row can hold (StoredArguments gave nothing),
// saying why.
int RefuseSearchText(const Request& request) {
    std::vector<std::string> typed = request.words;
    for (const std::optional<std::string>& value : {request.zip, request.areaCode, request.state}) {
        if (value) typed.push_back(*value);
    }
    const term::Charset charset = term::LocaleCharset();
    const bool allText =
        std::all_of(typed.begin(), typed.end(), [charset](const std::string& text) { return term::IsText(text, charset); });
    cmdline::ReportFailure(QrvsProgram.name, "",
                           allText ? "the search text holds a character beyond Latin-1, which the zip code table cannot hold"
                                   : "the search text holds bytes that are no character of the locale's character set (UTF-8)");
    return Failed;
}

void ShowMissingDatabase(term::TextScreen& screen, const std::string& databasePath) {
    screen.SoundBell();
    screen.WriteLine();
    screen.WriteTyped(databasePath);  // a file name: in the locale's characters
    screen.WriteLine(" can not be located.");
    screen.WriteLine();
}

void OpenQuickTable(const std::string& databasePath) {
    // A search writes nothing, not even a file of an earlier format brought forward.
    ReadDatabasesOnly();
    OpenTable(databasePath, "Qorvinfo", QuickHandle, ZipTableDescriptor());
    // The listing shows the table as it stands now, whatever another program changes
    // while it runs: no row twice, none torn between two versions.
    HoldSnapshot(QuickHandle);
}

// "QRVS city name, state": the order of its checks is its own ("?" first, before the
// command line is read at all, then the database file, then the comma).
int QuickSearch(const Request& request, const std::string& databasePath, term::TextScreen& screen) {
    const std::optional<std::vector<std::string>> stored = StoredArguments(request.words, term::LocaleCharset());
    if (!stored) return RefuseSearchText(request);
    if (!DatabaseExists(databasePath)) {
        ShowMissingDatabase(screen, databasePath);
        return Found;
    }
    OpenQuickTable(databasePath);
    const std::optional<search_text::CityAndState> search = search_text::SplitAtFirstComma(CommandText(*stored));
    if (!search) {
        ShowUsage(screen);
        CloseAll();
        return Found;
    }
    Criteria criteria;
    criteria.city = search->city;
    criteria.state = search->state;
    TextRows writer(screen, search->city + ", " + search->state);
    ListRows(QuickHandle, criteria, writer);
    CloseAll();
    return Found;
}

int Lookup(const Request& request, const std::string& databasePath, term::TextScreen& screen) {
    const std::optional<Criteria> criteria = CriteriaOf(request, term::LocaleCharset());
    if (!criteria) return RefuseSearchText(request);
    if (!DatabaseExists(databasePath)) {
        cmdline::ReportFailure(QrvsProgram.name, "", databasePath + " can not be located.");
        return Failed;
    }
    OpenQuickTable(databasePath);
    RefuseUnknownState(QuickHandle, *criteria);
    const Format format = request.format.value_or(Format::Text);
    const std::unique_ptr<RowWriter> writer =
        request.summary ? std::make_unique<AreaCodeSummary>(format, screen, request.headerRow)
                        : MakeRowWriter(format, screen, SearchLineOf(*criteria), request.headerRow);
    const std::size_t listed = ListRows(QuickHandle, *criteria, *writer);
    if (listed == 0 && format == Format::Text) {
        const std::string nothing = NothingFound(QuickHandle, *criteria);
        screen.Flush();
        cmdline::ReportFailure(QrvsProgram.name, "", nothing);
    }
    CloseAll();
    return listed > 0 ? Found : NotFound;
}

// status, once everything written has gone out; else Failed, the failure said.
int Finished(term::TextScreen& screen, int status) {
    screen.Flush();
    const int writeError = screen.WriteError() != 0 ? screen.WriteError() : DataWriteError();
    return cmdline::FinishStandardOutput(QrvsProgram.name, writeError) ? status : Failed;
}

}  // namespace

int RunQuickSearch(const Request& request, term::TextScreen& screen) {
    std::string databasePath;
    int status = Failed;
    try {
        // Installed: the state folder of the installation; in a ready folder: beside the
        // program's own file.
        databasePath =
            (site::ThisInstallation().DatabaseFolder(site::ReadyDatabase::BesideProgram) / DatabaseFileName).string();
        if (request.check) {
            status = CheckList(CheckRequestOf(request), databasePath);
        } else {
            status = request.withOptions ? Lookup(request, databasePath, screen) : QuickSearch(request, databasePath, screen);
        }
    } catch (const cmdline::UsageError& error) {
        CloseAll();
        return cmdline::AnswerUsageError(QrvsProgram, error);
    } catch (const std::exception& failure) {  // the store's, or the layout file's
        CloseAll();
        screen.Flush();
        return cmdline::ReportEndingFailure(QrvsProgram.name, failure, [&databasePath] { return databasePath; });
    }
    return Finished(screen, status);
}

int RunUsage(term::TextScreen& screen) {
    ShowUsage(screen);
    return Finished(screen, Found);
}

}  // namespace qrvn::quick
