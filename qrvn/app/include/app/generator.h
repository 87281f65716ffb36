#pragma once
// Running the database generator from the main program.

#include <filesystem>

namespace qrvn::app {

// QRVNGEN in the folder of this program's own executable; empty when the system cannot
// tell where that is.
std::filesystem::path GeneratorPath();

// Runs the generator directly (no shell) with no arguments in the current directory and
// waits for it to end (Form::Await; installed, it builds the database in the
// installation's state folder, wherever it runs); it shares the terminal, which the
// caller lends it. Its exit status is not looked at, and a generator that cannot be
// started counts as a run that built nothing: either way the caller tests for the
// database file afterwards. A signal that ends this program meanwhile stops the
// generator first (ChildProcess).
void RunGenerator();

}  // namespace qrvn::app
