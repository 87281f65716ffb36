/*
 * Reads a ZIP code as written, possibly with a trailing ".0", short of its leading zeros, or in
 * ZIP+4 form, and gives its five digits or nothing.
 */
#include "search_text/zip_as_written.h"

#include <algorithm>

namespace qrvn::search_text {

namespace {

constexpr std::size_t ZipDigits = 5;
constexpr std::size_t ZipPlusFourDigits = 9;

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// digits with zeros put in front to width characters.
std::string Padded(std::string_view digits, std::size_t width) {
    return std::string(width - digits.size(), '0') + std::string(digits);
}

}  // namespace

std::optional<std::string> ZipAsWritten(std::string_view written) {
    const std::size_t first = written.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    written = written.substr(first, written.find_last_not_of(' ') - first + 1);
    // "2134.0" reads as 2134 and so gives 02134.
    if (written.ends_with(".0")) written.remove_suffix(2);
    std::string_view zip = written;
    if (const std::size_t dash = written.find('-'); dash != std::string_view::npos) {
        const std::string_view plusFour = written.substr(dash + 1);
        if (plusFour.size() != 4 || !AllDigits(plusFour)) return std::nullopt;
        // Once the four digits after the dash are checked, only the part before it is kept:
        // "2134-5678" gives 02134.
        zip = written.substr(0, dash);
        if (zip.size() > ZipDigits) return std::nullopt;
    }
    if (zip.empty() || !AllDigits(zip)) return std::nullopt;
    if (zip.size() <= ZipDigits) return Padded(zip, ZipDigits);
    // Six to nine digits are taken as ZIP+4 without its dash: "21345678" pads to 021345678 and
    // gives 02134.
    if (zip.size() <= ZipPlusFourDigits) return Padded(zip, ZipPlusFourDigits).substr(0, ZipDigits);
    return std::nullopt;
}

}  // namespace qrvn::search_text
