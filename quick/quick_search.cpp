#include "quick/quick_search.h"

#include "quick/command_text.h"
#include "quick/pages.h"
#include "site/layout.h"
#include "store/store.h"
#include "store/zip_table.h"

namespace qrvn::quick {

namespace {

constexpr TableHandle QuickHandle = 1;

void ShowMissingDatabase(term::TextScreen& screen, const std::string& databasePath) {
    screen.SoundBell();
    screen.WriteLine();
    screen.WriteTyped(databasePath);  // a file name: in the locale's characters
    screen.WriteLine(" can not be located.");
    screen.WriteLine();
}

// Lists the rows from the current position for as long as their city begins with the
// search city (compared in the store's text order), whatever their state. A full page
// waits for a key and starts a new page. Off a terminal the listing is one long page:
// no prompt, no wait and no header after the first.
void ListMatches(term::TextScreen& screen, const SearchText& search) {
    const std::size_t matchLength = search.city.size();
    int lineCounter = HeaderLastRow;
    ZipCodeRecord record;
    while (!AtEnd(QuickHandle)) {
        ReadRecord(QuickHandle, record.Bytes());
        const std::string city = record.Get(ZipField::City);
        if (TextCompare(std::string_view(city).substr(0, matchLength), search.city) != 0) {
            ShowNoMoreMatches(screen);
            break;
        }
        ShowRow(screen, record);
        if (++lineCounter >= ListingLastRow) {
            if (screen.IsTerminal()) {
                ShowPrompt(screen);
                screen.WaitForKeyPress();
                ShowPageHeader(screen, search);
            }
            lineCounter = HeaderLastRow;
        }
        MoveNext(QuickHandle);
    }
}

}  // namespace

void QuickSearch(const std::string& commandText, term::TextScreen& screen) {
    if (commandText.find('?') != std::string::npos) {
        ShowUsage(screen);
        return;
    }
    // Installed: the state folder of the installation; in a ready folder: beside the
    // program's own file.
    const std::string databasePath =
        (site::ThisInstallation().DatabaseFolder(site::ReadyDatabase::BesideProgram) / DatabaseFileName).string();
    if (!DatabaseExists(databasePath)) {
        ShowMissingDatabase(screen, databasePath);
        return;
    }
    OpenTable(databasePath, "Qorvinfo", QuickHandle, ZipTableDescriptor());
    // The listing shows the table as it stands now, whatever another program changes
    // while it runs: no row twice, none torn between two versions.
    HoldSnapshot(QuickHandle);
    const std::optional<SearchText> search = ParseSearchText(commandText);
    if (!search) {
        ShowUsage(screen);
        CloseAll();
        return;
    }
    ShowPageTop(screen, *search);
    SetIndex(QuickHandle, "State");
    SeekGreaterOrEqual(QuickHandle, {search->state, search->city});
    ShowColumnHeader(screen);
    ListMatches(screen, *search);
    CloseAll();
}

}  // namespace qrvn::quick
