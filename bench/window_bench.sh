#!/usr/bin/env bash
# First paint and peak memory of QRVN, side by side with full-screen programs that
# Debian ships and that do the same kind of work: open a data file and paint their
# first 80x25 screen from it.
#   less     the pager on the zip code source text (41k rows): starts, reads the first
#            screenful, paints it; the leanest such program.
#   vim      vim -u NONE on the same text, when vim is installed: a full-screen editor
#            that reads the whole file before it paints.
# QRVN starts in a folder holding the full database (built by QRVNGEN from the import
# files), opens it, reads the first record and paints its window. Each run happens on
# a fresh pseudo-terminal (qrvn-first-paint); the programs run in alternation, RUNS
# times each. Prints the medians of first paint (wall ms) and CPU ms, the largest peak
# resident memory, and the ratios QRVN / peer (below 1.0: QRVN is faster or smaller).
#
# Usage: bench/window_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-30}
bin=$build/bin
text=$root/data/us-zipcodes.txt
export TERM=xterm LANG=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin/QRVN" "$work/"
(cd "$work" && cp "$bin"/QRVN[1-5].DAT . && echo YES | "$bin/QRVNGEN" >/dev/null && rm QRVN[1-5].DAT)

declare -A command paint cpu memory
command=([QRVN]="./QRVN" [less]="less $text")
names=(QRVN less)
if command -v vim >/dev/null; then
  command[vim]="vim -u NONE -n $text"
  names+=(vim)
fi

for run in $(seq "$runs"); do
  for name in "${names[@]}"; do
    # shellcheck disable=SC2086 # the command is split into its words on purpose
    (cd "$work" && "$bin/qrvn-first-paint" ${command[$name]}) | sed "s/^/$name /" >>"$work/times"
  done
done

# median NAME FIELD: the median of one column of one program's runs.
median() {
  awk -v name="$1" -v field="$2" '$1 == name { print $field }' "$work/times" | sort -g |
    awk '{ value[NR] = $1 } END { print NR % 2 ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
largest() { awk -v name="$1" '$1 == name && $3 > most { most = $3 } END { print most }' "$work/times"; }

for name in "${names[@]}"; do
  paint[$name]=$(median "$name" 2)
  cpu[$name]=$(median "$name" 4)
  memory[$name]=$(largest "$name")
  printf '%-5s first paint %7.2f ms   CPU %6.2f ms   peak memory %6.2f MiB   (%d runs)\n' "$name" \
    "${paint[$name]}" "${cpu[$name]}" "$(ratio "${memory[$name]}" 1024)" "$runs"
done
for name in "${names[@]:1}"; do
  printf 'QRVN/%-4s first paint %.2f   CPU %.2f   peak memory %.2f\n' "$name" "$(ratio "${paint[QRVN]}" "${paint[$name]}")" \
    "$(ratio "${cpu[QRVN]}" "${cpu[$name]}")" "$(ratio "${memory[QRVN]}" "${memory[$name]}")"
done
