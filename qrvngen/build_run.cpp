#include "qrvngen/build_run.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "qrvngen/import_file.h"
#include "qrvngen/import_rows.h"
#include "qrvngen/last_import.h"
#include "site/layout.h"
#include "store/store.h"
#include "store/zip_table.h"

namespace qrvn {

namespace {

constexpr TableHandle GeneratorHandle = 2;
constexpr TableHandle LastImportHandle = 3;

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

// Inserts one row per line of the import files into the table built aside, in file
// order, showing the progress, and into the last import's table of the build. The rows
// go to the last import a chunk at a time, so that switching tables ends a bulk group
// (on a server) no more than once per chunk, and memory holds no more than a chunk,
// whatever the size of the import.
class ImportIntoTable final : public ImportVisitor {
public:
    explicit ImportIntoTable(Console& console) : console_(console) {}

    void StartFile(int number) override { PrintAt(console_, 3, 5, "Importing:  " + ImportFileName(number)); }
    void BeforeLine() override { console_.ShowCount(5, 5, "Processing:  ", ++importCount_); }
    bool Row(const ZipCodeRecord& record) override {
        InsertRecord(GeneratorHandle, record.Bytes());
        chunk_.push_back(record.Bytes());
        if (chunk_.size() == ChunkRows) RememberChunk();
        return !UserQuits(console_);
    }
    // Writes the rows still kept to the last import.
    void RememberChunk() {
        for (const std::string& row : chunk_) InsertRecord(LastImportHandle, row);
        chunk_.clear();
    }

private:
    static constexpr std::size_t ChunkRows = 5000;
    Console& console_;
    std::int64_t importCount_ = 0;  // lines read over all files
    std::vector<std::string> chunk_;
};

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

// The build run after the answer YES, up to "-- End --", or up to a quit answer (false).
// The database is built aside and put in place once complete: until then (a quit, a
// failure, a kill) the database stays as it was.
bool BuildDatabase(Console& console, const std::string& database) {
    OpenTableAside(database, ZipTableName, GeneratorHandle, ZipTableDescriptor());
    OpenTableAside(database, LastImportTableName, LastImportHandle, ZipTableDescriptor());
    BeginBulkInsert(GeneratorHandle);
    BeginBulkInsert(LastImportHandle);
    ImportIntoTable import(console);
    if (!ReadImportFiles(import)) return false;
    import.RememberChunk();
    PrintAt(console, 5, 5, "Flushing buffers . . .");
    console.Flush();
    CloseAll();
    OpenTableAside(database, ZipTableName, GeneratorHandle, ZipTableDescriptor());
    CreateIndexes(console);
    PrintAt(console, 14, 5, "Flushing Buffers ... Please wait . . .");
    console.Flush();
    CloseAll();
    PutAsideInPlace(database);
    PrintAt(console, 16, 5, "-- End --");
    return true;
}

}  // namespace

std::string DatabasePath() {
    return (site::ThisInstallation().DatabaseFolder(site::ReadyDatabase::InCurrentFolder) / DatabaseFileName).string();
}

void RunGenerator(Console& console) {
    if (ConfirmRun(console)) {
        // A build given up is removed, so that it takes no room (a full disk stays full
        // otherwise).
        const std::string database = DatabasePath();
        try {
            if (!BuildDatabase(console, database)) DiscardAside(database);
        } catch (...) {
            DiscardAside(database);
            throw;
        }
    }
    FinishRun(console);
}

}  // namespace qrvn
