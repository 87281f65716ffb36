#include "gen/build_run.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "gen/import_file.h"
#include "gen/import_format.h"
#include "gen/run_error.h"
#include "site/layout.h"
#include "store/store.h"
#include "store/zip_table.h"
#include "term/text_edge.h"

namespace qrvn {

namespace {

constexpr TableHandle GeneratorHandle = 2;

// Installed: the import files in the installation's data folder; in a ready folder in
// the current folder.
std::string ImportFilePath(int number) {
    return (site::ThisInstallation().ImportFolder() / ImportFileName(number)).string();
}

// The progress texts of the index phase, one per index of GeneratorIndexes(), in order.
struct IndexCaption {
    int row;
    const char* text;
};
constexpr IndexCaption IndexCaptions[] = {
    {7, "Generating Zip Index ......... 1 of 3"},
    {8, "Generating State Index ....... 2 of 3"},
    {9, "Generating Area Code Index ... 3 of 3"},
};

void PrintAt(Console& console, int row, int column, const std::string& text) {
    console.Locate(row, column);
    console.PrintLine(text);
}

// Shows the first screen and asks for YES; true when the run is to go on.
bool ConfirmRun(Console& console) {
    console.ClearScreen();
    console.PrintLine("Quorvane Database Generation Utility v1.0  06/14/93");
    console.PrintLine("");
    console.PrintLine("Only run this program to initially create the Quorvane zip code database.");
    console.PrintLine("");
    if (console.Input("Type YES in capital letters to run this program. ") != "YES") return false;
    console.ClearScreen();
    console.PrintLine("Generating the Database - Please Wait . . .");
    return true;
}

// When a key press waits, takes it and asks whether to quit; true for an answer with a
// Y in it (either case).
bool UserQuits(Console& console) {
    if (!console.TakeKeyPress()) return false;
    console.Locate(23, 1);
    const std::string answer = console.Input("Quit?  ");
    if (std::any_of(answer.begin(), answer.end(), [](char c) { return c == 'Y' || c == 'y'; })) return true;
    console.Locate(23, 1);
    console.Print(std::string(30, ' '));
    return false;
}

// No field of the table may hold a control character (it would act on the terminals
// and printers the row is shown on): a line that would store one stops the run before
// its row is inserted.
void RefuseControlCharacters(const ZipCodeRecord& record, const std::string& file, std::int64_t line) {
    const std::string& bytes = record.Bytes();
    const auto found = std::find_if(bytes.begin(), bytes.end(),
                                    [](char c) { return term::IsControlCharacter(static_cast<unsigned char>(c)); });
    if (found != bytes.end()) throw RunError::ControlCharacterIn(file, line, static_cast<unsigned char>(*found));
}

// Inserts one row per line of the import files, in file order; false when the user
// quits.
bool ImportRows(Console& console) {
    ZipCodeRecord record;
    std::string line;
    std::int64_t importCount = 0;  // lines read over all files
    std::optional<ImportLineReader> importFile;
    for (int number = 1; number <= ImportFileCount; ++number) {
        PrintAt(console, 3, 5, "Importing:  " + ImportFileName(number));
        const std::string path = ImportFilePath(number);
        importFile.reset();
        importFile.emplace(path);
        try {
            for (std::int64_t lineNumber = 1; !importFile->AtEnd(); ++lineNumber) {
                ++importCount;
                console.ShowCount(5, 5, "Processing:  ", importCount);
                importFile->ReadLine(line);
                ParseImportLine(line, record);
                RefuseControlCharacters(record, path, lineNumber);
                InsertRecord(GeneratorHandle, record.Bytes());
                if (UserQuits(console)) return false;
            }
        } catch (const RunError& failure) {
            // A line that cannot be read or parsed: said with the file it is in.
            if (!failure.Place().empty()) throw;
            throw failure.At(path);
        }
    }
    return true;
}

void CreateIndexes(Console& console) {
    const std::vector<IndexDefinition>& indexes = GeneratorIndexes();
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        PrintAt(console, IndexCaptions[i].row, 5, IndexCaptions[i].text);
        console.Flush();
        CreateIndex(GeneratorHandle, indexes[i].name, false, indexes[i].columns);
    }
}

// Closes whatever is open and leaves the cursor on row 23, column 1.
void FinishRun(Console& console) {
    CloseAll();
    console.Locate(23, 1);
    console.Flush();
}

// The build run after the answer YES, up to "-- End --", or up to a quit answer.
void BuildDatabase(Console& console) {
    const std::string database = DatabasePath();
    DeleteDatabase(database);
    OpenTable(database, ZipTableName, GeneratorHandle, ZipTableDescriptor());
    BeginBulkInsert(GeneratorHandle);
    if (!ImportRows(console)) return;
    PrintAt(console, 5, 5, "Flushing buffers . . .");
    console.Flush();
    CloseAll();
    OpenTable(database, ZipTableName, GeneratorHandle, ZipTableDescriptor());
    CreateIndexes(console);
    PrintAt(console, 14, 5, "Flushing Buffers ... Please wait . . .");
    console.Flush();
    CloseAll();
    PrintAt(console, 16, 5, "-- End --");
}

}  // namespace

std::string DatabasePath() {
    return (site::ThisInstallation().DatabaseFolder(site::ReadyDatabase::InCurrentFolder) / DatabaseFileName).string();
}

void RunGenerator(Console& console) {
    if (ConfirmRun(console)) BuildDatabase(console);
    FinishRun(console);
}

}  // namespace qrvn
