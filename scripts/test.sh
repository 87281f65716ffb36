#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test; then runs
# each fuzz target for a minute (scripts/fuzz.sh), and every test again in a second tree
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DQRVN_WERROR=ON
cd "$root/build"
# As root (CI runs on a throwaway machine) the Debian package is also installed into
# the system, run and purged again.
if [ "$(id -u)" -eq 0 ]; then export QRVN_PACKAGE_TEST=1; fi
ctest --output-on-failure -j "$(nproc)" --timeout 600

"$root/scripts/fuzz.sh" "$root/build-fuzz" 60

# A sanitizer's finding ends the program at once (leaks included) and fails its test.
# Warnings are held to account in the first tree only: under the sanitizers' checks GCC
# warns of things that are not there (maybe-uninitialized inside std::regex). The
# Debian package is installed from the first tree only.
unset QRVN_PACKAGE_TEST
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$root/scripts/build.sh" "$root/build-asan" -DQRVN_SANITIZE=ON -DQRVN_BUILD_BENCH=OFF
cd "$root/build-asan"
ctest --output-on-failure -j "$(nproc)" --timeout 600
