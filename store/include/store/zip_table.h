#pragma once
// The zip code table that all three programs share: file and table names, the
// 40-character record, its layout description and the index definitions.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/table_descriptor.h"

namespace qrvn {

inline constexpr const char* DatabaseFileName = "QRVN.DBZ";
inline constexpr const char* ZipTableName = "QorvInfo";

enum class ZipField { ZipCode, State, City, AreaCode };

inline constexpr std::size_t ZipRecordLength = 40;

// Offset and width of a field inside the record.
struct FieldPlace {
    std::size_t offset;
    std::size_t width;
};
FieldPlace PlaceOf(ZipField field);

// The four columns ZipCode 10, State 2, City 25, AreaCode 3, all fixed-width text.
const TableDescriptor& ZipTableDescriptor();

struct IndexDefinition {
    std::string name;
    std::vector<std::string> columns;
};
// As the generator creates them: ZIP, STATE, AreaCode.
const std::vector<IndexDefinition>& GeneratorIndexes();
// As the main program's reindex re-creates them: ZIP, STATE, AREACODE.
const std::vector<IndexDefinition>& ReindexIndexes();

// One record: the four fields end to end, each left-aligned and blank-filled.
class ZipCodeRecord {
public:
    ZipCodeRecord() : bytes_(ZipRecordLength, ' ') {}

    // The field with its blank fill, exactly as the record holds it.
    std::string Get(ZipField field) const;
    // Writes text left-justified into the field, cut to its width or filled with blanks.
    void Set(ZipField field, std::string_view text);

    // The 40 characters, as the store's record operations take them.
    std::string& Bytes() { return bytes_; }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace qrvn
