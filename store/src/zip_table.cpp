/*
 * Describes the fixed 40-byte zip code record, the index sets used with it, and reads and writes
 * its fields by offset. Each field's place matches the descriptor's column order and widths, 10,
 * 2, 25 and 3 bytes, laid end to end.
 */
#include "store/zip_table.h"

namespace qrvn {

FieldPlace PlaceOf(ZipField field) {
    switch (field) {
    // Offsets are running sums of the widths before each field: 0, 10, 12 and 37, with the last
    // field ending at byte 40.
    case ZipField::ZipCode: return {0, 10};
    case ZipField::State: return {10, 2};
    case ZipField::City: return {12, 25};
    case ZipField::AreaCode: return {37, 3};
    }
    return {0, 0};
}

const TableDescriptor& ZipTableDescriptor() {
    static const TableDescriptor descriptor({
        {FixedTextType, 10, "ZipCode"},
        {FixedTextType, 2, "State"},
        {FixedTextType, 25, "City"},
        {FixedTextType, 3, "AreaCode"},
    });
    return descriptor;
}

const std::vector<IndexDefinition>& GeneratorIndexes() {
    // Column names here differ in letter case from the descriptor's; matching by SameName, as
    // DescribedColumn does, treats them as equal.
    static const std::vector<IndexDefinition> indexes = {
        {"ZIP", {"ZIPCODE"}},
        {"STATE", {"State", "City", "ZipCode"}},
        {"AreaCode", {"AreaCode", "City", "ZipCode"}},
    };
    return indexes;
}

const std::vector<IndexDefinition>& ReindexIndexes() {
    static const std::vector<IndexDefinition> indexes = {
        {"ZIP", {"ZIPCODE"}},
        {"STATE", {"State", "City", "ZipCode"}},
        {"AREACODE", {"AREACODE", "City", "ZipCode"}},
    };
    return indexes;
}

std::string ZipCodeRecord::Get(ZipField field) const {
    const FieldPlace place = PlaceOf(field);
    return bytes_.substr(place.offset, place.width);
}

void ZipCodeRecord::Set(ZipField field, std::string_view text) {
    const FieldPlace place = PlaceOf(field);
    // Text longer than the field is cut to its width.
    const std::string_view value = text.substr(0, place.width);
    bytes_.replace(place.offset, value.size(), value);
    // The rest of the field is filled with blanks: setting City to Boston writes 6 letters at
    // offset 12, then 19 blanks.
    bytes_.replace(place.offset + value.size(), place.width - value.size(), place.width - value.size(), ' ');
}

}  // namespace qrvn
