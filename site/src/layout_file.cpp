/*
 * Reads a program folder's layout file through ReadTrustedFile and turns its lines into the three
 * paths of LayoutPaths. Values are kept exactly as written, blanks included, since they are paths.
 * Every key must appear exactly once with a non-empty value, and any other key is refused.
 */
#include "layout_file.h"

#include <string>
#include <string_view>

#include "site/layout.h"
#include "site/site_error.h"
#include "trusted_file.h"

namespace qrvn::site {

namespace {

// A layout file is a few short lines; anything much larger is not one.
constexpr std::size_t LargestLayoutFile = 64 * 1024;

LayoutPaths Parse(std::string_view text, const std::string& name) {
    struct Key {
        const char* word;
        // Each known word points to the LayoutPaths member it sets, so the loop handles all three
        // keys alike.
        std::filesystem::path LayoutPaths::*path;
    };
    constexpr Key keys[] = {{"state", &LayoutPaths::state}, {"data", &LayoutPaths::data},
                            {"settings", &LayoutPaths::settings}};
    LayoutPaths paths;
    for (const KeyValueLine& line : KeyValueLines(text, name, Blanks::Kept)) {
        const Key* key = nullptr;
        for (const Key& known : keys) {
            if (line.key == known.word) key = &known;
        }
        if (key == nullptr) {
            throw SiteError(SiteCode::Malformed, name, line.where + "unknown key \"" + std::string(line.key) + "\"");
        }
        if (line.value.empty()) throw SiteError(SiteCode::Malformed, name, line.where + "no path");
        // A member already set means the key came before, since an empty value was refused just
        // above.
        if (!(paths.*key->path).empty()) throw SiteError(SiteCode::Malformed, name, line.where + "given twice");
        paths.*key->path = std::filesystem::path(line.value);
    }
    // A key never given leaves its member empty and fails the whole file.
    for (const Key& key : keys) {
        if ((paths.*key.path).empty()) {
            throw SiteError(SiteCode::Malformed, name, std::string("no \"") + key.word + "\" line");
        }
    }
    return paths;
}

}  // namespace

std::optional<LayoutPaths> ReadLayoutFile(const std::filesystem::path& programFolder) {
    const std::filesystem::path file = programFolder / LayoutFileName;
    const std::optional<std::string> text = ReadTrustedFile(file, programFolder, LargestLayoutFile, "a layout file");
    if (!text) return std::nullopt;
    return Parse(*text, file.string());
}

}  // namespace qrvn::site
