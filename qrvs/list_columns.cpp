/*
 * Finds which columns of a check list's header hold the zip code, the city and the state. Header
 * names and sought names are both folded by Comparable before comparing, so "Zip Code", "zip_code"
 * and "ZIPCODE" all meet "zipcode". When --columns is given, ReadColumnNames splits it and
 * FindColumns requires every name that is not empty to be in the header. Otherwise the zip column
 * is found by its usual names and must exist, while the city and state columns may be absent.
 */
#include "qrvs/list_columns.h"

#include "cmdline/usage_error.h"
#include "qrvs/list_reader.h"

namespace qrvn::quick {

namespace {

constexpr const char* ZipNames[] = {"zip", "zipcode", "zip5", "postalcode"};
constexpr const char* CityNames[] = {"city", "town"};
constexpr const char* StateNames[] = {"state", "st"};

// name as names are compared: in small letters, without blanks, underscores and hyphens.
std::string Comparable(std::string_view name) {
    std::string comparable;
    for (const char c : name) {
        if (c == ' ' || c == '_' || c == '-') continue;
        // Only ASCII capitals are lowered; any other byte, such as a Latin-1 or UTF-8 letter,
        // stays as it is.
        comparable += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return comparable;
}

// The first column of header whose name is one of names.
template <typename Names>
std::optional<std::size_t> ColumnNamed(const std::vector<std::string>& header, const Names& names) {
    // Columns are the outer loop, so the leftmost column that has any of the names wins, whatever
    // the order of names.
    for (std::size_t column = 0; column < header.size(); ++column) {
        for (const auto& name : names) {
            if (header[column] == Comparable(name)) return column;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> NamedColumn(const std::vector<std::string>& header, const std::optional<std::string>& name) {
    // An empty name, as in "--columns=zip,,state", leaves that column out rather than seeking it.
    if (!name || name->empty()) return std::nullopt;
    const std::optional<std::size_t> column = ColumnNamed(header, std::vector<std::string>{*name});
    if (!column) throw ListError(ListErrorCode::NoSuchColumn, "no column '" + cmdline::ShownArgument(*name) + "' in the header");
    return column;
}

}  // namespace

ColumnNames ReadColumnNames(std::string_view option) {
    std::vector<std::string> names;
    for (std::size_t from = 0;;) {
        const std::size_t comma = option.find(',', from);
        names.emplace_back(option.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    // More than three names, or a zip name that is empty once folded (e.g. "--columns=,city"), is
    // refused.
    if (names.size() > 3 || Comparable(names[0]).empty()) {
        throw cmdline::UsageError(cmdline::UsageCode::BadValue, "--columns takes ZIP[,CITY[,STATE]]");
    }
    // The city and state not given become empty names, which NamedColumn takes as no column.
    names.resize(3);
    return {names[0], names[1], names[2]};
}

ListColumns FindColumns(const std::vector<std::string_view>& header, const std::optional<ColumnNames>& names) {
    std::vector<std::string> comparable;
    for (const std::string_view name : header) comparable.push_back(Comparable(name));
    if (names) {
        return {*NamedColumn(comparable, names->zip), NamedColumn(comparable, names->city),
                NamedColumn(comparable, names->state)};
    }
    const std::optional<std::size_t> zip = ColumnNamed(comparable, ZipNames);
    if (!zip) {
        throw ListError(ListErrorCode::NoZipColumn,
                        "no zip code column in the header (zip, zip code, zipcode, zip5 or postal code; or --columns)");
    }
    return {*zip, ColumnNamed(comparable, CityNames), ColumnNamed(comparable, StateNames)};
}

}  // namespace qrvn::quick
