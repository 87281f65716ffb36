/*
 * Gives fuzzers a private temporary folder, made on the first ScratchPath call and removed with
 * its contents at program exit, and writes input bytes to files in it, aborting on any failure.
 */
#include "fuzz/scratch_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qrvn::fuzz {

namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrvn-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder it made.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // Removal errors at exit are ignored.
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

std::string ScratchPath(const std::string& name) {
    // A static local, so the folder is made once and removed when the program exits.
    static const ScratchFolder folder;
    return (folder.Path() / name).string();
}

void WriteScratchFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing before the check means a failure while flushing also aborts.
    file.close();
    if (!file) {
        std::perror(path.c_str());
        std::abort();
    }
}

}  // namespace qrvn::fuzz
