#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DQRVN_WERROR=ON
cd "$root/build"
# As root (CI runs on a throwaway machine) the Debian package is also installed into
# the system, run and purged again.
if [ "$(id -u)" -eq 0 ]; then export QRVN_PACKAGE_TEST=1; fi
ctest --output-on-failure -j "$(nproc)" --timeout 600
