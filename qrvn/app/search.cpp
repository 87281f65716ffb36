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
// key's rows: its state is stateOfRow (the state as the seek takes it for the text as
// typed, the reading's own state for a forgiving reading) and its city begins with the
// city typed.
bool SeekFindsRowsOf(const search_text::CityAndState& key, const std::string& stateOfRow) {
    using search_text::FieldMatches;
    using search_text::Match;
    return SeekAndRead("State", {key.state, key.city}) &&
           FieldMatches(RecordBuffer.Get(ZipField::State), stateOfRow, Match::Equals) &&
           FieldMatches(RecordBuffer.Get(ZipField::City), key.city, Match::BeginsWith);
}

// Seeks the first of key's forgiving readings that finds its rows; false when none does.
bool SeekForgivingReading(const search_text::CityAndState& key) {
    const std::vector<search_text::CityAndState> readings = search_text::ForgivingAlternatives(key);
    return std::any_of(readings.begin(), readings.end(),
                       [](const search_text::CityAndState& reading) { return SeekFindsRowsOf(reading, reading.state); });
}

}  // namespace

// The text as typed lands where it always has whenever it finds a row of its own:
// "Jackson, Mississippi" on JACKSON, MI, as the seek cuts the state to two letters. Only
// where it finds none are its forgiving readings tried ("Athens, Georgia" as GA, "St.
// Louis, MO" as SAINT LOUIS); the first that finds its rows is shown, and when none does
// the search lands, as always, where the text as typed took it. A text without a comma
// is no name to read but a place in the state index, taken as it stands ("Missouri"
// lands on MI, " MI" on the first record): it is sought alone.
void QuickSearch() {
    const std::optional<std::string> typed = AskFor(QuickSearchPrompt);
    if (!typed) return;
    const search_text::CityAndState key = ReadQuickSearch(*typed);
    const ZipCodeRecord bufferBefore = RecordBuffer;
    const bool isName = typed->find(',') != std::string::npos;
    if (!isName || !(SeekFindsRowsOf(key, search_text::StateAsSought(key.state)) || SeekForgivingReading(key))) {
        RecordBuffer = bufferBefore;
        SeekAndRead("State", {key.state, key.city});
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
