/*
 * Translates the server's SQLSTATE into the store's codes, first by an exact state and then by its
 * two-character class, with BadFileNameOrNumber for anything else. Helpers tell whether a state
 * ends the session or refuses a write as read only, and give causes for messages. OneLine folds a
 * message onto one line, and SettingParseCause uses it before replacing each quoted piece that is
 * not short or a keyword.
 */
#include "pg_error.h"

#include <algorithm>
#include <cctype>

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
    {"23514", StoreCode::TypeMismatch},
};

// Read only when no whole state matched, so 53100 gives DiskFull while 53200 gives
// InsufficientBuffers.
constexpr StateCode kClasses[] = {
    {"08", StoreCode::BadFileNameOrNumber},
    {"53", StoreCode::InsufficientBuffers},
    {"22", StoreCode::TypeMismatch},
};

}  // namespace

// An empty state matches no entry and no class, so it gives BadFileNameOrNumber.
StoreCode CodeOfState(std::string_view sqlState) {
    for (const StateCode& known : kStates) {
        if (sqlState == known.state) return known.code;
    }
    for (const StateCode& known : kClasses) {
        if (sqlState.substr(0, 2) == known.state) return known.code;
    }
    return StoreCode::BadFileNameOrNumber;
}

bool EndsSession(std::string_view sqlState) {
    return sqlState.starts_with("08") || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03";
}

bool ReadOnlyRefused(std::string_view sqlState) { return sqlState == "25006"; }

std::string CommitUnknownCause(std::string_view lost) {
    return "the connection was lost before the server answered the commit: the edit may not have been stored (" +
           std::string(lost) + ")";
}

std::string CauseOfState(std::string_view sqlState) {
    // 55P03 is the only state with a cause of its own here.
    if (sqlState == "55P03") return "another session held a lock on the table for 30 seconds";
    return {};
}

// Every run of spaces, tabs and line breaks becomes one blank, and blanks at either end are
// dropped: "\n a\r\n\tb \n" gives "a b".
std::string OneLine(std::string_view text) {
    std::string line;
    bool blank = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            blank = true;
            continue;
        }
        if (blank && !line.empty()) line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

namespace {

// Whether a quoted piece of a setting may be shown: a single character or a keyword.
bool ShowablePiece(std::string_view piece) {
    // Any single character is shown, even a blank or a punctuation mark.
    if (piece.size() == 1) return true;
    return !piece.empty() && std::all_of(piece.begin(), piece.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    });
}

}  // namespace

// For the message: invalid value "abc def" for "sslmode", the blank in the first piece hides it,
// giving: invalid value "..." for "sslmode".
std::string SettingParseCause(std::string_view message) {
    const std::string line = OneLine(message);
    std::string shown;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t open = line.find('"', at);
        // When no quote is left, open and close are both npos, so the rest of the line is copied
        // and the loop ends.
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) {
            // An unpaired quote: what follows it may be anything of the setting.
            shown += line.substr(at, open == std::string::npos ? open : open - at);
            if (open != std::string::npos) shown += "\"...";
            break;
        }
        const std::string_view piece = std::string_view(line).substr(open + 1, close - open - 1);
        shown += line.substr(at, open - at);
        shown += '"';
        shown += ShowablePiece(piece) ? std::string(piece) : "...";
        shown += '"';
        at = close + 1;
    }
    return shown;
}

}  // namespace qrvn::pg
