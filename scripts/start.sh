#!/usr/bin/env bash
# Installs what is missing, builds the ready folder (the three programs and the import
# files side by side; not the tests and benchmarks) and starts the main program there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" --target qrvn_ready
cd "$root/build/bin"
exec ./QRVN
