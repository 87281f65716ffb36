#include "page_checksums.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>

#include "sqlite_layer.h"

namespace qrvn {

namespace {

constexpr int kSmallestPage = 512;
constexpr int kLargestPage = 65536;
// Page 1 starts with the file header: its magic text, and at byte 20 the number of
// bytes reserved at the end of every page.
constexpr char kHeaderMagic[] = "SQLite format 3";
constexpr int kHeaderLength = 100;
constexpr int kReservedBytesAt = 20;

sqlite3_vfs* lowerVfs = nullptr;
sqlite3_vfs checksumVfs;

// A main database file of the layer.
struct ChecksumFile {
    sqlite::LayerFile layer;
    bool sealed;  // the header reserves kPageChecksumBytes per page
    // Where a page written is sealed, so that SQLite's own page stays as it gave it. Taken
    // at the file's first page written (a program that only reads never pays for it) and
    // given back when the file closes, which may be as late as the program's exit.
    unsigned char* sealedCopy;
};

ChecksumFile* Ours(sqlite3_file* file) { return reinterpret_cast<ChecksumFile*>(file); }
using sqlite::Below;

// A whole page: SQLite reads and writes pages at multiples of the page size.
bool IsPage(int amount, sqlite3_int64 offset) {
    return amount >= kSmallestPage && amount <= kLargestPage && (amount & (amount - 1)) == 0 && offset % amount == 0;
}

// The checksum of a page's bytes before its reserved end: a running sum of its 64-bit
// words and a sum of those sums (so that moved words show too), both starting from the
// page's number, each folded to 32 bits.
std::array<std::uint32_t, 2> ChecksumOf(const unsigned char* page, int amount, sqlite3_int64 offset) {
    std::uint64_t sum = static_cast<std::uint64_t>(offset / amount) + 1;
    std::uint64_t sumOfSums = 0x5152564E;
    for (int at = 0; at < amount - kPageChecksumBytes; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, page + at, sizeof word);
        sum += word;
        sumOfSums += sum;
    }
    return {static_cast<std::uint32_t>(sum ^ (sum >> 32)), static_cast<std::uint32_t>(sumOfSums ^ (sumOfSums >> 32))};
}

bool Intact(const void* data, int amount, sqlite3_int64 offset) {
    const auto* page = static_cast<const unsigned char*>(data);
    const std::array<std::uint32_t, 2> checksum = ChecksumOf(page, amount, offset);
    return std::memcmp(page + amount - kPageChecksumBytes, checksum.data(), kPageChecksumBytes) == 0;
}

// Page 1 tells whether this file's pages carry checksums.
void NoteHeader(ChecksumFile* file, const void* data, int amount, sqlite3_int64 offset) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (offset == 0 && amount >= kHeaderLength && std::memcmp(bytes, kHeaderMagic, sizeof kHeaderMagic) == 0) {
        file->sealed = bytes[kReservedBytesAt] == kPageChecksumBytes;
    }
}

int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    const int rc = Below(file)->pMethods->xRead(Below(file), data, amount, offset);
    if (rc != SQLITE_OK) return rc;
    NoteHeader(Ours(file), data, amount, offset);
    if (Ours(file)->sealed && IsPage(amount, offset) && !Intact(data, amount, offset)) return SQLITE_IOERR_DATA;
    return SQLITE_OK;
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    NoteHeader(Ours(file), data, amount, offset);
    if (!Ours(file)->sealed || !IsPage(amount, offset)) {
        return Below(file)->pMethods->xWrite(Below(file), data, amount, offset);
    }
    unsigned char*& page = Ours(file)->sealedCopy;
    if (page == nullptr) page = new (std::nothrow) unsigned char[kLargestPage];
    if (page == nullptr) return SQLITE_IOERR_NOMEM;
    std::memcpy(page, data, static_cast<std::size_t>(amount));
    SealPage(page, amount, offset);
    return Below(file)->pMethods->xWrite(Below(file), page, amount, offset);
}

int Close(sqlite3_file* file) {
    delete[] Ours(file)->sealedCopy;
    Ours(file)->sealedCopy = nullptr;
    return Below(file)->pMethods->xClose(Below(file));
}

// A mapped page that fails its check is handed back unmapped, so that SQLite reads it
// instead, and the read reports the damage.
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    const int rc = Below(file)->pMethods->xFetch(Below(file), offset, amount, out);
    if (rc == SQLITE_OK && *out != nullptr && Ours(file)->sealed && IsPage(amount, offset) &&
        !Intact(*out, amount, offset)) {
        Below(file)->pMethods->xUnfetch(Below(file), offset, *out);
        *out = nullptr;
    }
    return rc;
}

constexpr sqlite3_io_methods kMethods = [] {
    sqlite3_io_methods methods = sqlite::PassThroughMethods();
    methods.xClose = Close;
    methods.xRead = Read;
    methods.xWrite = Write;
    methods.xFetch = Fetch;
    return methods;
}();

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0) return lowerVfs->xOpen(lowerVfs, name, file, flags, outFlags);
    ChecksumFile* ours = Ours(file);
    ours->sealed = false;
    ours->sealedCopy = nullptr;
    return sqlite::OpenOver(lowerVfs, name, ours->layer, reinterpret_cast<sqlite3_file*>(ours + 1), kMethods, flags,
                            outFlags);
}

}  // namespace

void SealPage(unsigned char* page, int size, std::int64_t offset) {
    const std::array<std::uint32_t, 2> checksum = ChecksumOf(page, size, offset);
    std::memcpy(page + size - kPageChecksumBytes, checksum.data(), kPageChecksumBytes);
}

void UsePageChecksums() {
    static const bool installed = [] {
        lowerVfs = sqlite3_vfs_find(nullptr);
        checksumVfs = *lowerVfs;
        checksumVfs.zName = "qrvn-page-checksums";
        checksumVfs.szOsFile = static_cast<int>(sizeof(ChecksumFile)) + lowerVfs->szOsFile;
        checksumVfs.xOpen = Open;
        return sqlite3_vfs_register(&checksumVfs, 1) == SQLITE_OK;
    }();
    static_cast<void>(installed);
}

}  // namespace qrvn
