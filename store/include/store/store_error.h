#pragma once
// The failure of a store operation: a code to branch on and, as what(), exactly the
// message of that code below, which is what a program prints when it ends on the
// failure. Callers test the code (Is), never the text.
//
// A failure may carry its cause besides (Cause()): what the store found, in a few words
// for the person who mends it, e.g. the object in a store file that the store did not
// make, or the programs holding the lock that a write waited for. The message stays
// exactly the code's; the command-line programs print the cause after it on standard
// error, as "MESSAGE: CAUSE" (cmdline/program_messages.h). Empty when there is none.

#include <stdexcept>
#include <string>
#include <utility>

namespace qrvn {

enum class StoreCode {
    BadFileNameOrNumber,
    BadFileMode,
    FileAlreadyOpen,
    TypeMismatch,
    IndexNotFound,
    InvalidOnNullIndex,
    NoCurrentRecord,
    NeedsRepair,
    InsufficientBuffers,
    DiskFull,
    InUse,
};

namespace StoreMessage {
inline constexpr const char* BadFileNameOrNumber = "Bad file name or number";
inline constexpr const char* BadFileMode = "Bad file mode";
inline constexpr const char* FileAlreadyOpen = "File already open";
inline constexpr const char* TypeMismatch = "Type mismatch";
inline constexpr const char* IndexNotFound = "Index not found";
inline constexpr const char* InvalidOnNullIndex = "Invalid operation on NULL index";
inline constexpr const char* NoCurrentRecord = "No current record";
inline constexpr const char* NeedsRepair = "Database needs repair";
inline constexpr const char* InsufficientBuffers = "Insufficient ISAM buffers";
inline constexpr const char* DiskFull = "Disk full";
inline constexpr const char* InUse = "Database in use by another program";
}  // namespace StoreMessage

// The message of code: one of the texts of StoreMessage.
const char* MessageOf(StoreCode code);

class StoreError : public std::runtime_error {
public:
    explicit StoreError(StoreCode code) : std::runtime_error(MessageOf(code)), code_(code) {}
    StoreError(StoreCode code, std::string cause)
        : std::runtime_error(MessageOf(code)), code_(code), cause_(std::move(cause)) {}

    StoreCode Code() const { return code_; }
    bool Is(StoreCode code) const { return code_ == code; }
    std::string Cause() const { return cause_; }

private:
    StoreCode code_;
    std::string cause_;
};

}  // namespace qrvn
