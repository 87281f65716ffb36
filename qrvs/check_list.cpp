/*
 * Checks each row of a delimited list, read from a file or from standard input given as "-",
 * against the zip table. The header row locates the zip, city and state columns; the database is
 * then opened, held as a snapshot inside a ZipCheck and closed again, and each later row is
 * written with its answer through CheckedRows while a Tally counts the statuses. When standard
 * error is a terminal it shows a progress line and a closing summary. The result is 0 when every
 * row was Ok, 1 otherwise or without a database, 2 when the list cannot be read.
 */
#include "qrvs/check_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "cmdline/program_messages.h"
#include "qrvs/checked_rows.h"
#include "qrvs/list_reader.h"
#include "qrvs/qrvs_options.h"
#include "qrvs/zip_check.h"
#include "store/store.h"
#include "store/zip_table.h"

namespace qrvn::quick {

namespace {

constexpr TableHandle CheckHandle = 1;
constexpr int AllOk = 0;
constexpr int NotAllOk = 1;
// The exit statuses CheckList returns.
constexpr int Unreadable = 2;

// How often the progress line may change, and how many rows pass between looks at the
// clock.
constexpr auto ProgressEvery = std::chrono::milliseconds(500);
constexpr std::size_t RowsBetweenLooks = 4096;

// The list's file, open for reading; closed at the end unless it is standard input.
class ListFile {
public:
    // "-" takes standard input without opening anything; a failed open leaves fd_ negative, which
    // CheckList tests before reading.
    explicit ListFile(const std::string& name)
        : fd_(name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ListFile() {
        // Only a descriptor above standard input's is closed, so neither standard input nor a
        // failed open's -1 is passed to close.
        if (fd_ > STDIN_FILENO) close(fd_);
    }
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// The counts of a run, and the lines on standard error that show them on a terminal.
class Tally {
public:
    // Progress and summary appear only when standard error is a terminal; started_ times the delay
    // before the first progress line.
    Tally() : shown_(isatty(STDERR_FILENO) == 1), started_(std::chrono::steady_clock::now()) {}

    void Count(ZipStatus status) {
        ++counts_[static_cast<std::size_t>(status)];
        // The clock is read only at row counts that are multiples of RowsBetweenLooks.
        if (++rows_ % RowsBetweenLooks == 0 && shown_) ShowProgress();
    }
    // A list with no data rows also counts as all Ok, as 0 equals 0.
    bool AllOk() const { return counts_[static_cast<std::size_t>(ZipStatus::Ok)] == rows_; }

    void ShowSummary() {
        if (!shown_) return;
        ClearProgress();
        std::string line = std::to_string(rows_) + (rows_ == 1 ? " row" : " rows");
        for (std::size_t status = 0; status < ZipStatusCount; ++status) {
            line += (status == 0 ? ": " : ", ") + std::to_string(counts_[status]) + " " +
                    StatusName(static_cast<ZipStatus>(status));
        }
        // The line gives the row count and then every status's count in ZipStatus order, zero
        // counts included, reported with an empty place.
        cmdline::ReportFailure(QrvsProgram.name, "", line);
    }

private:
    void ShowProgress() {
        const auto now = std::chrono::steady_clock::now();
        // No progress line shows in the first second, then at most one every half second; shownAt_
        // starts at the clock's epoch, so that second test passes the first time.
        if (now - started_ < ProgressEvery * 2 || now - shownAt_ < ProgressEvery) return;
        shownAt_ = now;
        char line[64];
        // The leading carriage return makes each new count overwrite the last on the same terminal
        // row.
        const int length = std::snprintf(line, sizeof line, "\r%.*s: %zu rows checked",
                                       static_cast<int>(QrvsProgram.name.size()), QrvsProgram.name.data(), rows_);
        progress_.assign(line, static_cast<std::size_t>(std::max(length, 0)));
        std::fwrite(progress_.data(), 1, progress_.size(), stderr);
    }
    // Blanks over the progress line, then back to its start: no control code beyond the
    // carriage return, which every terminal takes.
    void ClearProgress() {
        if (progress_.empty()) return;
        // For a progress text of n bytes, its leading carriage return included, blank is a
        // carriage return, n-1 spaces and a carriage return: it covers the n-1 visible characters
        // and leaves the cursor at the row's start.
        std::string blank(progress_.size() + 1, ' ');
        blank.front() = blank.back() = '\r';
        std::fwrite(blank.data(), 1, blank.size(), stderr);
    }

    bool shown_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point shownAt_;
    std::string progress_;
    std::size_t rows_ = 0;
    std::array<std::size_t, ZipStatusCount> counts_{};
};

int Refuse(const std::string& file, const std::string& reason) {
    cmdline::ReportFailure(QrvsProgram.name, file == "-" ? "standard input" : file, reason);
    return Unreadable;
}

std::optional<std::string_view> FieldAt(const std::vector<std::string_view>& fields, std::optional<std::size_t> column) {
    if (!column) return std::nullopt;
    // A missing column gives nullopt; a column beyond a short row's last field gives an empty
    // field, so a short row is still checked.
    return *column < fields.size() ? fields[*column] : std::string_view();
}

}  // namespace

int CheckList(const CheckRequest& request, const std::string& databasePath) {
    const ListFile file(request.file);
    // Nothing runs between the open and this test, so errno still holds the open's failure.
    if (file.Fd() < 0) return Refuse(request.file, std::strerror(errno));
    try {
        ListReader reader(file.Fd());
        // A list without even a header row is refused as unreadable.
        if (!reader.Next()) return Refuse(request.file, "no header row");
        const ListColumns columns = FindColumns(reader.Fields(), request.columns);
        // The header and its columns are checked first, so a bad list is answered with 2 even when
        // the database is missing.
        if (!DatabaseExists(databasePath)) {
            cmdline::ReportFailure(QrvsProgram.name, "", databasePath + " can not be located.");
            return NotAllOk;
        }
        OpenTable(databasePath, "Qorvinfo", CheckHandle, ZipTableDescriptor());
        HoldSnapshot(CheckHandle);
        ZipCheck check(CheckHandle);
        // Checking goes on after CloseAll, on what HoldSnapshot and ZipCheck took from the table.
        CloseAll();

        CheckedRows out({request.format, request.headerRow, reader.HadByteOrderMark(), isatty(STDOUT_FILENO) == 1,
                         term::LocaleCharset()});
        out.Begin(reader.Fields());
        Tally tally;
        // Once output has failed, no further rows are read or checked.
        while (!out.OutputFailed() && reader.Next()) {
            const std::vector<std::string_view>& fields = reader.Fields();
            const ZipAnswer answer =
                check.Check(*FieldAt(fields, columns.zip), FieldAt(fields, columns.city), FieldAt(fields, columns.state));
            out.Row(fields, answer);
            tally.Count(answer.status);
        }
        out.End();
        tally.ShowSummary();
        return tally.AllOk() ? AllOk : NotAllOk;
    } catch (const ListError& error) {
        return Refuse(request.file, error.what());
    }
}

}  // namespace qrvn::quick
