// The least a run of QRVS can cost: a program that starts and ends without opening
// anything, built and linked as QRVS is (C++ with exceptions, the same hardening flags,
// the system's shared SQLite and C++ run time). The QRVS benchmarks run it beside QRVS
// and its peers, so that what the dynamic loader alone costs is measured in the same
// rounds rather than assumed.
//
// Usage: qrvn-start-floor (prints nothing, exits 0)

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

int main(int argc, char**) {
    // Used only when given arguments, so that the linker keeps both shared libraries
    // needed, as QRVS needs them.
    try {
        if (argc > 1) throw std::runtime_error(sqlite3_libversion());
    } catch (const std::exception& error) {
        std::fputs(error.what(), stderr);
        return 2;
    }
    return 0;
}
