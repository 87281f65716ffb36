/*
 * Builds the messages the programs write on standard error and decides how a program's output
 * ends. ProgramMessage makes the text, and ReportFailure writes it after flushing standard output.
 * ReportEndingFailure and FinishStandardOutput both go through ReportFailure to report a failure,
 * the first always giving exit status 1.
 */
#include "cmdline/program_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "store/store.h"
#include "term/text_edge.h"

namespace qrvn::cmdline {

std::string ProgramMessage(std::string_view program, std::string_view location, std::string_view message) {
    std::string text(program);
    text += ": ";
    if (!location.empty()) {
        text += location;
        text += ": ";
    }
    text += message;
    // The whole line, program name included, passes through ShowableTyped, so control characters
    // anywhere come out as escapes.
    return term::ShowableTyped(text, term::LocaleCharset());
}

void ReportFailure(std::string_view program, std::string_view location, std::string_view message) {
    std::fflush(stdout);
    const std::string line = ProgramMessage(program, location, message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int ReportEndingFailure(std::string_view program, const std::exception& failure,
                        const std::function<std::string()>& databaseFile) {
    const auto* ofDatabase = dynamic_cast<const StoreError*>(&failure);
    if (ofDatabase == nullptr) {
        ReportFailure(program, "", failure.what());
        return 1;
    }
    // databaseFile is called only here, for a StoreError. Any other failure never asks for the
    // database's place.
    const std::string cause = ofDatabase->Cause();
    ReportFailure(program, DatabaseLocation(databaseFile()),
                  cause.empty() ? std::string(failure.what()) : std::string(failure.what()) + ": " + cause);
    return 1;
}

bool FinishStandardOutput(std::string_view program, int writeError) {
    // Cleared so that an errno left over from an earlier call is not taken for the cause of this
    // flush.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout) && writeError == 0) return true;
    // A cause the program kept wins. Otherwise the errno of a failed flush is used. Otherwise the
    // cause is EIO, as when an earlier write set the stream's error flag but this flush succeeded.
    const int cause = writeError != 0 ? writeError : (!flushed && errno != 0) ? errno : EIO;
    if (cause != EPIPE) ReportFailure(program, "standard output", std::strerror(cause));
    return false;
}

}  // namespace qrvn::cmdline
