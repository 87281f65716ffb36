/*
 * Converts between a fixed-width record and per-column values: each column occupies widths[i]
 * bytes, one after another. Values are stored trimmed and written back cut or padded to their
 * width.
 */
#include "record_values.h"

#include <string_view>

#include "store/store_error.h"
#include "text_order.h"

namespace qrvn {

void ValuesOfRecord(const TableShape& table, const std::string& record, std::vector<std::string>& values) {
    if (record.size() != table.RecordLength()) throw StoreError(StoreCode::TypeMismatch);
    values.resize(table.widths.size());
    std::size_t offset = 0;
    for (std::size_t i = 0; i < table.widths.size(); ++i) {
        values[i].assign(WithoutTrailingBlanks(std::string_view(record).substr(offset, table.widths[i])));
        offset += table.widths[i];
    }
}

void FillRecord(const TableShape& table, const Row& row, std::string& record) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < table.widths.size(); ++i) {
        const std::size_t width = table.widths[i];
        const std::string_view value = std::string_view(row.values[i]).substr(0, width);
        record.replace(offset, value.size(), value);
        // Pads the rest of the column with blanks and leaves the record's length as it was. For
        // example, with width 5 and value "ab", the column becomes "ab   ".
        record.replace(offset + value.size(), width - value.size(), width - value.size(), ' ');
        offset += width;
    }
}

}  // namespace qrvn
