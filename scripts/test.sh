#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test; then runs
# each fuzz target for a minute (scripts/fuzz.sh), and every test again in a second tree
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Tests that change the system (they install the Debian package, create users and run
# the programs as them) need root and run only when CI asks for them with QRVN_CI=1
# (.ci/run); elsewhere they skip and say why.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DQRVN_WERROR=ON
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" --timeout 600

"$root/scripts/fuzz.sh" "$root/build-fuzz" 60

# A sanitizer's finding ends the program at once (leaks included) and fails its test.
# Warnings are held to account in the first tree only: under the sanitizers' checks GCC
# warns of things that are not there (maybe-uninitialized inside std::regex). The
# Debian package is built and installed from the first tree only (tests labelled
# "system").
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$root/scripts/build.sh" "$root/build-asan" -DQRVN_SANITIZE=ON -DQRVN_BUILD_BENCH=OFF
cd "$root/build-asan"
ctest --output-on-failure -j "$(nproc)" --timeout 600 --label-exclude system
