// qrvn-read-sort-baseline: what building the zip code table costs without the store.
// Reads QRVN1.DAT to QRVN5.DAT in the current directory as QRVNGEN does (line reader,
// ParseImportLine) and sorts the records by the keys of the three indexes in the text
// order. Prints the number of records and the first record of each order.

#include <algorithm>
#include <cctype>
#include <iostream>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "qrvngen/import_file.h"
#include "qrvngen/import_format.h"
#include "store/store.h"
#include "store/zip_table.h"

namespace {

using qrvn::ZipField;

ZipField FieldNamed(const std::string& name) {
    for (ZipField field : {ZipField::ZipCode, ZipField::State, ZipField::City, ZipField::AreaCode}) {
        const std::string& column = qrvn::ZipTableDescriptor().Columns()[static_cast<std::size_t>(field)].name;
        if (std::equal(column.begin(), column.end(), name.begin(), name.end(),
                       [](char a, char b) { return std::toupper(a) == std::toupper(b); })) {
            return field;
        }
    }
    throw std::invalid_argument("no column " + name);
}

std::vector<std::string> ReadImportFiles() {
    std::vector<std::string> records;
    qrvn::ZipCodeRecord record;
    std::string line;
    for (int number = 1; number <= qrvn::ImportFileCount; ++number) {
        qrvn::ImportLineReader importFile(qrvn::ImportFileName(number));
        while (!importFile.AtEnd()) {
            importFile.ReadLine(line);
            qrvn::ParseImportLine(line, record);
            records.push_back(record.Bytes());
        }
    }
    return records;
}

}  // namespace

int main() {
    const std::vector<std::string> records = ReadImportFiles();
    std::cout << records.size() << " records\n";
    for (const qrvn::IndexDefinition& index : qrvn::GeneratorIndexes()) {
        std::vector<qrvn::FieldPlace> key;
        for (const std::string& column : index.columns) key.push_back(qrvn::PlaceOf(FieldNamed(column)));
        std::vector<std::size_t> order(records.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            for (const qrvn::FieldPlace& place : key) {
                const std::string_view left = std::string_view(records[a]).substr(place.offset, place.width);
                const std::string_view right = std::string_view(records[b]).substr(place.offset, place.width);
                if (const int compared = qrvn::TextCompare(left, right); compared != 0) return compared < 0;
            }
            return false;
        });
        if (!order.empty()) std::cout << index.name << " first: " << records[order.front()] << "\n";
    }
}
