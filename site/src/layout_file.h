#pragma once
// Reading the layout file of a program folder (its format and checks: site/layout.h).

#include <filesystem>
#include <optional>

namespace qrvn::site {

// The three paths a layout file gives, each as written (absolute or relative).
struct LayoutPaths {
    std::filesystem::path state;
    std::filesystem::path data;
    std::filesystem::path settings;
};

// The paths of programFolder's layout file; nothing when it has none. Throws SiteError
// for a layout file that cannot be read, is not safe to trust, or is malformed.
std::optional<LayoutPaths> ReadLayoutFile(const std::filesystem::path& programFolder);

}  // namespace qrvn::site
