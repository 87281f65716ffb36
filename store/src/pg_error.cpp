#include "pg_error.h"

namespace qrvn::pg {

namespace {

struct StateCode {
    std::string_view state;  // a whole SQLSTATE, or a class (its first two characters)
    StoreCode code;
};

// Whole states first: they take precedence over their class.
constexpr StateCode kStates[] = {
    {"57P01", StoreCode::BadFileNameOrNumber}, {"57P02", StoreCode::BadFileNameOrNumber},
    {"57P03", StoreCode::BadFileNameOrNumber}, {"3F000", StoreCode::BadFileNameOrNumber},
    {"42501", StoreCode::BadFileMode},         {"25006", StoreCode::BadFileMode},
    {"55P03", StoreCode::BadFileMode},         {"40P01", StoreCode::BadFileMode},
    {"40001", StoreCode::BadFileMode},         {"57014", StoreCode::BadFileMode},
    {"23505", StoreCode::BadFileMode},         {"42P07", StoreCode::BadFileMode},
    {"42710", StoreCode::BadFileMode},         {"2BP01", StoreCode::BadFileMode},
    {"53100", StoreCode::DiskFull},            {"42P01", StoreCode::NeedsRepair},
    {"42703", StoreCode::NeedsRepair},         {"42704", StoreCode::NeedsRepair},
    {"XX001", StoreCode::NeedsRepair},         {"XX002", StoreCode::NeedsRepair},
};

constexpr StateCode kClasses[] = {
    {"08", StoreCode::BadFileNameOrNumber},
    {"53", StoreCode::InsufficientBuffers},
    {"22", StoreCode::TypeMismatch},
};

}  // namespace

StoreCode CodeOfState(std::string_view sqlState) {
    for (const StateCode& known : kStates) {
        if (sqlState == known.state) return known.code;
    }
    for (const StateCode& known : kClasses) {
        if (sqlState.substr(0, 2) == known.state) return known.code;
    }
    return StoreCode::BadFileNameOrNumber;
}

std::string CauseOfState(std::string_view sqlState) {
    if (sqlState == "55P03") return "another session held a lock on the table for 30 seconds";
    return {};
}

}  // namespace qrvn::pg
