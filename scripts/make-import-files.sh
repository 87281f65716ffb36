#!/usr/bin/env bash
# Rebuilds the shipped import files data/QRVN1.DAT to data/QRVN5.DAT from the source
# text data/us-zipcodes.txt, with the project's own tool. The same text always gives
# the same bytes.
# Usage: scripts/make-import-files.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target qrvn-make-import
"$build/bin/qrvn-make-import" "$root/data/us-zipcodes.txt" "$root/data"
