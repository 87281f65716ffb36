// Quick Search, the zip code search and the area code search.

#include <optional>

#include "app/commands.h"
#include "app/program_state.h"
#include "app/quick_search_text.h"
#include "app/record_buffer.h"

namespace qrvn::app {

namespace {

const std::string QuickSearchPrompt =
    "Enter your search as City, State " "or just ,State to jump to a state." + LineBreak;
const std::string ZipCodePrompt = "Find what zip code?";
const std::string AreaCodePrompt = "Search For Which Area Code? (ENTER Alone Aborts)";

// The text typed into an input box with prompt; nothing when the user gave up (an empty
// answer).
std::optional<std::string> AskFor(const std::string& prompt) {
    std::string typed = Window().InputBox(prompt, "");
    if (typed.empty()) return std::nullopt;
    return typed;
}

// Makes indexName current (unless GetIndex names exactly it already), positions the
// table at the first record at or after keys and reads it into the record buffer. False
// when the seek ran past the end: nothing was read.
bool SeekAndRead(const std::string& indexName, const std::vector<std::string>& keys) {
    if (GetIndex(MainTable) != indexName) SetIndex(MainTable, indexName);
    SeekGreaterOrEqual(MainTable, keys);
    if (AtEnd(MainTable)) return false;
    ReadRecord(MainTable, RecordBuffer.Bytes());
    return true;
}

}  // namespace

void QuickSearch() {
    const std::optional<std::string> typed = AskFor(QuickSearchPrompt);
    if (!typed) return;
    const StateAndCity key = ReadQuickSearch(*typed);
    SeekAndRead("State", {key.state, key.city});
    ShowRecord();
}

void ZipCodeSearch() {
    const std::optional<std::string> typed = AskFor(ZipCodePrompt);
    if (!typed) return;
    SeekAndRead("Zip", {*typed});
    ShowRecord();
}

void AreaCodeSearch() {
    const std::optional<std::string> typed = AskFor(AreaCodePrompt);
    if (!typed) return;
    const Bookmark placeBefore = GetBookmark(MainTable);
    const ZipCodeRecord bufferBefore = RecordBuffer;
    // The record buffer still holds the record last shown when the seek finds nothing, so
    // only a record just read may count as found.
    if (SeekAndRead("AreaCode", {*typed}) && TextCompare(RecordBuffer.Get(ZipField::AreaCode), *typed) == 0) {
        ShowRecord();
        return;
    }
    SetBookmark(MainTable, placeBefore);
    RecordBuffer = bufferBefore;
    Window().MessageBox(*typed + " not located", forms::ButtonsOk, "");
}

}  // namespace qrvn::app
