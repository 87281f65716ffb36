/*
 * Maps each store error code to its fixed message text, and builds an error's full description
 * from that message and an optional cause.
 */
#include "store/store_error.h"

namespace qrvn {

const char* MessageOf(StoreCode code) {
    switch (code) {
    case StoreCode::BadFileNameOrNumber: return StoreMessage::BadFileNameOrNumber;
    case StoreCode::BadFileMode: return StoreMessage::BadFileMode;
    case StoreCode::FileAlreadyOpen: return StoreMessage::FileAlreadyOpen;
    case StoreCode::TypeMismatch: return StoreMessage::TypeMismatch;
    case StoreCode::IndexNotFound: return StoreMessage::IndexNotFound;
    case StoreCode::InvalidOnNullIndex: return StoreMessage::InvalidOnNullIndex;
    case StoreCode::NoCurrentRecord: return StoreMessage::NoCurrentRecord;
    case StoreCode::NeedsRepair: return StoreMessage::NeedsRepair;
    case StoreCode::InsufficientBuffers: return StoreMessage::InsufficientBuffers;
    case StoreCode::DiskFull: return StoreMessage::DiskFull;
    case StoreCode::InUse: return StoreMessage::InUse;
    }
    // A value outside the listed codes falls through the switch and is reported with the
    // needs-repair message.
    return StoreMessage::NeedsRepair;
}

std::string StoreError::Described() const {
    std::string described = what();
    // With a cause the text reads message, colon, blank, cause; with an empty cause it is the
    // message alone.
    if (!cause_.empty()) described.append(": ").append(cause_);
    return described;
}

}  // namespace qrvn
