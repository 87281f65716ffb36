/*
 * Builds zip code test data through the store's own calls. RecordOf splits a "ZIP|ST|CITY|AC" row
 * into a record field by field. MakeZipDatabase bulk-inserts such records under a fixed handle and
 * then adds the generator's indexes. EarlierFormatDatabase finds the kept fixture files in the
 * source tree.
 */
#include "tests/support/fixture.h"

#include "store/store.h"
#include "store/zip_table.h"

namespace qrvn::testing {

namespace {

constexpr TableHandle FixtureHandle = 1;

}  // namespace

ZipCodeRecord RecordOf(const std::string& row) {
    static const ZipField order[] = {ZipField::ZipCode, ZipField::State, ZipField::City, ZipField::AreaCode};
    ZipCodeRecord record;
    std::size_t start = 0;
    for (ZipField field : order) {
        const std::size_t bar = row.find('|', start);
        // The last bar ends the splitting: for "10001|NY" the State gets substr(6, npos) = "NY",
        // the loop breaks, and City and AreaCode are never set.
        const std::size_t length = (bar == std::string::npos) ? std::string::npos : bar - start;
        record.Set(field, std::string_view(row).substr(start, length));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return record;
}

void MakeZipDatabase(const std::filesystem::path& file, const std::vector<std::string>& rows, bool withIndexes) {
    OpenTable(file.string(), ZipTableName, FixtureHandle, ZipTableDescriptor());
    BeginBulkInsert(FixtureHandle);
    for (const std::string& row : rows) InsertRecord(FixtureHandle, RecordOf(row).Bytes());
    if (withIndexes) {
        for (const IndexDefinition& index : GeneratorIndexes()) {
            CreateIndex(FixtureHandle, index.name, false, index.columns);
        }
    }
    CloseAll();
}

std::filesystem::path EarlierFormatDatabase(int format) {
    return std::filesystem::path(QRVN_TEST_SOURCE_DIR) / "tests/store/fixtures" / ("format" + std::to_string(format) + ".dbz");
}

}  // namespace qrvn::testing
