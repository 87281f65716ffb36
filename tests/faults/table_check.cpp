/*
 * Reads the zip code table through the store on one fixed handle while a snapshot is held, first
 * in the order it has before any index is set, then once per generator index that exists. Each
 * index walk must keep its neighbours in key order and list the same records as the first read.
 * Store errors become the failure text, and CloseAll runs whether reading succeeded or not.
 */
#include "tests/faults/table_check.h"

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/support/fixture.h"

namespace qrvn::testing {

namespace {

// ReadTable ends with CloseAll, so any other table open in the process is closed too.
constexpr TableHandle CheckHandle = 1;

std::vector<std::string> RecordsInCurrentOrder() {
    std::vector<std::string> records;
    // One buffer of record length is refilled by ReadRecord and copied into the vector each time.
    std::string record(ZipRecordLength, ' ');
    for (MoveFirst(CheckHandle); !AtEnd(CheckHandle); MoveNext(CheckHandle)) {
        ReadRecord(CheckHandle, record);
        records.push_back(record);
    }
    return records;
}

ZipField FieldNamed(const std::string& column) {
    // Finds the column in the descriptor by enum position, ignoring case; an unknown name throws
    // logic_error, which ReadTable's StoreError catch does not stop.
    for (const ZipField field : {ZipField::ZipCode, ZipField::State, ZipField::City, ZipField::AreaCode}) {
        const std::string& name = ZipTableDescriptor().Columns()[static_cast<std::size_t>(field)].name;
        if (strcasecmp(name.c_str(), column.c_str()) == 0) return field;
    }
    throw std::logic_error("no column " + column);
}

// -1, 0 or +1 as record a's key in index sorts before, equal to or after b's.
int CompareKeys(const IndexDefinition& index, const std::string& a, const std::string& b) {
    for (const std::string& column : index.columns) {
        const FieldPlace place = PlaceOf(FieldNamed(column));
        // Fixed-width slices at the field's place are compared, so trailing blanks are part of
        // each key and the first differing column decides.
        const int order = TextCompare(std::string_view(a).substr(place.offset, place.width),
                                      std::string_view(b).substr(place.offset, place.width));
        if (order != 0) return order;
    }
    return 0;
}

// What is wrong with index, which is current, given the table's records.
std::string ProblemOf(const IndexDefinition& index, const std::vector<std::string>& records) {
    const std::vector<std::string> listed = RecordsInCurrentOrder();
    for (std::size_t i = 1; i < listed.size(); ++i) {
        // Only neighbours are compared, and equal keys pass because just > 0 counts as out of
        // order.
        if (CompareKeys(index, listed[i - 1], listed[i]) > 0) {
            return index.name + " lists [" + listed[i - 1] + "] before [" + listed[i] + "]";
        }
    }
    // Sorted copies catch a record missing or listed twice even when the order is right; equal
    // counts still differ then.
    if (Sorted(listed) != Sorted(records)) {
        return index.name + " lists " + std::to_string(listed.size()) + " records, not the table's " +
               std::to_string(records.size());
    }
    return "";
}

}  // namespace

std::vector<std::string> Sorted(std::vector<std::string> records) {
    std::sort(records.begin(), records.end());
    return records;
}

// An empty records is true; the size check keeps std::equal inside whole.
bool BeginsWith(const std::vector<std::string>& whole, const std::vector<std::string>& records) {
    return records.size() <= whole.size() && std::equal(records.begin(), records.end(), whole.begin());
}

std::string Record(const std::string& row) { return RecordOf(row).Bytes(); }

TableContents ReadTable(const std::filesystem::path& file) {
    TableContents contents;
    try {
        OpenTable(file.string(), ZipTableName, CheckHandle, ZipTableDescriptor());
        // Held before the first read so that the records and every index walk see one state while
        // other programs write.
        HoldSnapshot(CheckHandle);
        contents.records = RecordsInCurrentOrder();
        for (const IndexDefinition& index : GeneratorIndexes()) {
            try {
                SetIndex(CheckHandle, index.name);
            } catch (const StoreError& failure) {
                // A missing index is only left uncounted; any other store error ends the read with
                // failure set.
                if (!failure.Is(StoreCode::IndexNotFound)) throw;
                continue;
            }
            ++contents.indexes;
            // Only the first problem found is kept, while every index found is still counted.
            if (contents.indexProblem.empty()) contents.indexProblem = ProblemOf(index, contents.records);
        }
    } catch (const StoreError& failure) {
        contents.failure = failure.what();
    }
    CloseAll();
    return contents;
}

}  // namespace qrvn::testing
