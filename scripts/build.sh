#!/usr/bin/env bash
# Configures and builds Quorvane into a build folder: everything, or only the targets
# named with --target (scripts/start.sh builds the ready folder alone, qrvn_ready).
# Usage: scripts/build.sh [BUILD_DIR] [--target TARGET]... [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
targets=()
while [ $# -ge 2 ] && [ "$1" = --target ]; do
  targets+=(--target "$2")
  shift 2
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
