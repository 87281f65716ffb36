#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a while from its kept seed corpus in
# fuzz/corpus/<target>/. New inputs go to a scratch folder, never into the kept corpus.
# A finding stops the script with the failing input's path and the target's report.
# Usage: scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-60}
targets=(fuzz_import_lines fuzz_next_field fuzz_command_text fuzz_list_reader fuzz_database)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRVN_FUZZ=ON \
  -DQRVN_BUILD_TESTS=OFF -DQRVN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for target in "${targets[@]}"; do
  mkdir "$work/$target" "$work/$target-findings"
  if ! "$build/bin/$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$work/$target-findings/" "$work/$target" "$root/fuzz/corpus/$target" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    for finding in "$work/$target-findings"/*; do
      echo "finding of $target, $finding:"
      od -c "$finding" | head -n 20
    done
    exit 1
  fi
  echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$work/$target.log" | grep -o '[0-9]*$') runs in ${seconds}s"
done
