#pragma once
// The failure of a store operation. what() is exactly one of the messages below,
// which is what a program prints when it ends on the failure.

#include <stdexcept>
#include <string>

namespace qrvn {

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
}  // namespace StoreMessage

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qrvn
