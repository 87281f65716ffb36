#pragma once
// What a program says on standard error, and the end of its standard output.
//
// A message begins with the program's name (as its command is typed: "qrvs") and, where
// a file is concerned, that file's place, then the message itself:
//   qrvs: /var/lib/quorvane/QRVN.DBZ: Database needs repair
//   qrvngen: standard output: No space left on device
//
// Failures of standard output (FinishStandardOutput):
//   everything written reached it ............ true, nothing said
//   a write failed (a full disk, an I/O error)  false; "NAME: standard output: CAUSE"
//                                               where CAUSE is the system's description
//   the reader has gone (a closed pipe) ...... false, nothing said: whoever closed the
//                                               pipe wanted no more
//
// Choices made here:
//   - The failure of an earlier buffered write of a few bytes is found when standard
//     output is flushed at the end: the C library keeps the bytes that did not go out,
//     so the last flush fails again with the cause. A program that writes more keeps the
//     cause of its first failed write itself and gives it (writeError): the C library
//     drops the bytes of a failed write larger than its buffer.
//   - A program that ignores SIGPIPE is told of a closed pipe by EPIPE; otherwise the
//     signal ends it at once, as it ends any filter, which is quiet as well.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace qrvn::cmdline {

// "program: location: message", or "program: message" when location is empty, as it
// is shown (term::ShowableTyped in the locale's character set): a path or a setting may
// hold control characters, which come out as visible escapes, never raw on a terminal.
std::string ProgramMessage(std::string_view program, std::string_view location, std::string_view message);

// Writes ProgramMessage and a line end on standard error, after flushing standard
// output so that the message follows what was written before it.
void ReportFailure(std::string_view program, std::string_view location, std::string_view message);

// Reports the failure that ends a program and gives its exit status, 1: a StoreError
// after the place of the database the program works on (DatabaseLocation, store.h, of
// the file databaseFile gives, asked only then), its cause, when it has one, after its
// message ("qrvs: QRVN.DBZ: Database needs repair: the file holds a trigger "t", which
// the store does not make"); any other failure after the program's name alone (a
// failure about another file names that file itself).
int ReportEndingFailure(std::string_view program, const std::exception& failure,
                        const std::function<std::string()>& databaseFile);

// Flushes standard output (the C library's stream) and tells whether everything written
// reached it; a failure is reported as the table above says. writeError is the error
// number of a failed write the program made around the C library (a text screen's
// WriteError, term/text_screen.h), 0 when there was none.
bool FinishStandardOutput(std::string_view program, int writeError = 0);

}  // namespace qrvn::cmdline
