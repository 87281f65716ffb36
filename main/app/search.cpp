// Quick Search, the zip code search and the area code search.

#include <algorithm>
#include <optional>

#include "app/commands.h"
#include "app/program_state.h"
#include "app/quick_search_text.h"
#include "app/record_buffer.h"
#include "search_text/alternatives.h"
#include "search_text/row_match.h"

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

// Seeks key in the state index and reads what it lands on. True when that is one of
// key's rows: its state is the state typed (not merely the state the seek cuts it to)
// and its city begins with the city typed.
bool SeekFindsItsRows(const search_text::CityAndState& key) {
    using search_text::FieldMatches;
    using search_text::Match;
    return SeekAndRead("State", {key.state, key.city}) &&
           FieldMatches(RecordBuffer.Get(ZipField::State), key.state, Match::Equals) &&
           FieldMatches(RecordBuffer.Get(ZipField::City), key.city, Match::BeginsWith);
}

}  // namespace

// The text as typed lands where it always has whenever it finds its rows. Only where it
// finds none are its forgiving readings tried ("Georgia" as GA, "St. Louis" as SAINT
// LOUIS); the first that finds its rows is shown, and when none does the search lands,
// as always, where the text as typed took it.
void QuickSearch() {
    const std::optional<std::string> typed = AskFor(QuickSearchPrompt);
    if (!typed) return;
    const search_text::CityAndState key = ReadQuickSearch(*typed);
    const ZipCodeRecord bufferBefore = RecordBuffer;
    if (!SeekFindsItsRows(key)) {
        const std::vector<search_text::CityAndState> alternatives = search_text::ForgivingAlternatives(key);
        if (std::none_of(alternatives.begin(), alternatives.end(), SeekFindsItsRows)) {
            RecordBuffer = bufferBefore;
            SeekAndRead("State", {key.state, key.city});
        }
    }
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
