/*
 * Builds the bytes of a new store file and checks any file that is opened as one. EmptyStoreImage
 * builds an empty database in memory with the checksum reserve, page size, application id and
 * format version, then serializes it. It then marks the header for write-ahead-log mode and seals
 * each page. CheckStoreFile checks the application id and the reserve first, then the user
 * version. The current format passes, an earlier one is carried forward once the caller's read has
 * ended, and any other version throws.
 */
#include "file_format.h"

#include <sqlite3.h>

#include <cstdint>

#include "earlier_formats.h"
#include "page_checksums.h"
#include "sqlite_error.h"
#include "sqlite_statement.h"
#include "store/store_error.h"

namespace qrvn {

namespace {

constexpr int kApplicationId = 0x5152564E;
constexpr int kFormatVersion = 4;
constexpr int kPageSize = 16384;
// The header's file format versions (read and write): 2 means write-ahead-log mode.
constexpr std::size_t kWriteVersionAt = 18;
constexpr std::size_t kReadVersionAt = 19;
constexpr char kWalVersion = 2;
constexpr std::size_t kPageSizeAt = 16;

// The number a PRAGMA that reads one number gives.
std::int64_t PragmaNumber(sqlite3* db, const char* pragma) {
    sqlite::Statement query(db, pragma);
    sqlite::StatementRun run(query);
    if (!query.Step()) throw StoreError(StoreCode::NeedsRepair);
    return query.Number(0);
}

// Closes db whatever happens to the caller.
struct ConnectionCloser {
    sqlite3* db;
    ~ConnectionCloser() { sqlite3_close_v2(db); }
};

}  // namespace

std::string EmptyStoreImage() {
    // Made in memory, so that no file but the one the caller writes is ever created.
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    ConnectionCloser closer{db};
    if (opened != SQLITE_OK) sqlite::Fail(db, opened);
    int reserved = kPageChecksumBytes;
    const int reserving = sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved);
    if (reserving != SQLITE_OK) sqlite::Fail(db, reserving);
    sqlite::Execute(db, ("PRAGMA page_size=" + std::to_string(kPageSize) + "; PRAGMA application_id=" +
                         std::to_string(kApplicationId) +
                         "; PRAGMA user_version=" + std::to_string(kFormatVersion))
                            .c_str());
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    if (bytes == nullptr) throw StoreError(StoreCode::InsufficientBuffers);
    std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    sqlite3_free(bytes);
    // An in-memory database cannot take write-ahead-log mode, so the two header bytes are set here
    // by hand. This happens before sealing so that page 1's checksum covers them.
    image[kWriteVersionAt] = image[kReadVersionAt] = kWalVersion;
    static_assert(kPageSize <= 32768, "a page of 65536 bytes is written as 1 in the header");
    // The page size is read back big-endian from the header: 0x40 then 0x00 gives 16384.
    const int pageSize = (static_cast<unsigned char>(image[kPageSizeAt]) << 8) |
                         static_cast<unsigned char>(image[kPageSizeAt + 1]);
    for (std::size_t at = 0; at + static_cast<std::size_t>(pageSize) <= image.size(); at += static_cast<std::size_t>(pageSize)) {
        SealPage(reinterpret_cast<unsigned char*>(image.data() + at), pageSize, static_cast<std::int64_t>(at));
    }
    return image;
}

void CheckStoreFile(sqlite3* db, const std::function<void()>& endRead) {
    int reserved = -1;  // asks without changing it
    if (PragmaNumber(db, "PRAGMA application_id") != kApplicationId ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved) != SQLITE_OK ||
        reserved != kPageChecksumBytes) {
        throw StoreError(StoreCode::NeedsRepair);
    }
    const std::int64_t formatVersion = PragmaNumber(db, "PRAGMA user_version");
    if (formatVersion == kFormatVersion) return;
    if (IsEarlierFormat(formatVersion)) {
        endRead();
        return CarryForward(db, formatVersion, kFormatVersion);
    }
    // Any other user version, 5 for one, is unknown here and is reported as a later format.
    throw StoreError(StoreCode::NeedsRepair, "the file is of a later Quorvane's format (" + std::to_string(formatVersion) +
                                                 "), which this version cannot read");
}

}  // namespace qrvn
