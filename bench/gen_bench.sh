#!/usr/bin/env bash
# Whole-process benchmark of QRVNGEN building the database from the shipped import files
# (40,977 rows, then three indexes), side by side in alternating rounds with:
#   sqlite3    the sqlite3 shell importing the same rows, unscrambled, into a table of
#              four text columns and creating the same three indexes (NOCASE);
#   read+sort  what reading the import files and sorting the keys costs without the
#              store: qrvn-read-sort-baseline reads them as QRVNGEN does and sorts the
#              records by the three keys in the store's text order;
#   tty        QRVNGEN again, on a terminal (tmux, 80x25) instead of output to a file.
# Prints the medians over the rounds of the wall time and of the CPU time (user +
# system, which the load of other programs disturbs less), and the ratios (below 1.0:
# QRVNGEN is faster).
#
# With row counts after RUNS_PER_ROUND it then builds synthetic tables of those sizes
# once each (made-up rows, turned into import files by qrvn-make-import), with the
# sqlite3 shell beside it, and prints the times and rows per second.
#
# Usage: bench/gen_bench.sh [BUILD_DIR] [ROUNDS] [RUNS_PER_ROUND] [SYNTHETIC_ROWS...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-7}
runs=${3:-3}
shift 3 || shift $#
bin=$build/bin

work=$(mktemp -d)
socket=qrvn-gen-bench-$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# QRVNGEN in folder $1 on a terminal of its own, YES typed ahead; prints its wall and
# CPU milliseconds.
run_gen_tty() {
  rm -f "$1/times"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$1" \
    "bash -c 'TIMEFORMAT=\"%R %U %S\"; { time ./QRVNGEN; } 2>times.tmp; mv times.tmp times'; sleep 60"
  tmux -L "$socket" send-keys YES Enter
  while [ ! -s "$1/times" ]; do sleep 0.02; done
  tmux -L "$socket" kill-server
  awk '{ print "tty", $1 * 1000, ($2 + $3) * 1000 }' "$1/times"
}

median_of() { awk -v name="$1" -v column="$2" '$1 == name { print $column }' "$work/rounds.txt" | sort -n |
  awk '{ v[NR] = $1 } END { printf "%.0f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# QRVNGEN in a folder of its own with the shipped files; the peer on the same rows.
gen=$work/gen
mkdir "$gen"
cp "$bin/QRVNGEN" "$bin"/QRVN[1-5].DAT "$gen/"
echo YES >"$work/yes.txt"
rows=$(wc -l <"$root/data/us-zipcodes.txt")
tr -d '\r' <"$root/data/us-zipcodes.txt" >"$work/zips.txt"
"$root/bench/peer_build_sql.sh" "$work/zips.txt" >"$work/peer.sql"

gen_command="cd $gen && ./QRVNGEN <$work/yes.txt >$work/out.txt"
peer_command="rm -f $work/peer.sqlite && sqlite3 $work/peer.sqlite <$work/peer.sql"
sort_command="cd $gen && $bin/qrvn-read-sort-baseline >/dev/null"

# Both must have built the whole table.
sh -c "$gen_command" && tail -n 1 "$work/out.txt" | grep -q -- '-- End --'
sh -c "$peer_command" && [ "$(sqlite3 "$work/peer.sqlite" 'SELECT count(*) FROM zips')" -eq "$rows" ]

# Each round: hyperfine runs the three one after the other (median wall time, mean CPU
# time of each), then one run on the terminal.
: >"$work/rounds.txt"
for round in $(seq "$rounds"); do
  hyperfine --style none --runs "$runs" --export-csv "$work/round.csv" \
    -n gen "$gen_command" -n sqlite3 "$peer_command" -n read+sort "$sort_command" >/dev/null 2>&1
  awk -F, 'NR > 1 { print $1, $4 * 1000, ($5 + $6) * 1000 }' "$work/round.csv" >>"$work/rounds.txt"
  run_gen_tty "$gen" >>"$work/rounds.txt"
done

echo "shipped files, $rows rows; median ms of $rounds alternating rounds:"
for kind in wall cpu; do
  column=$([ "$kind" = wall ] && echo 2 || echo 3)
  g=$(median_of gen "$column"); p=$(median_of sqlite3 "$column"); o=$(median_of read+sort "$column")
  t=$(median_of tty "$column")
  echo "  $kind: QRVNGEN $g   sqlite3 $p   read+sort $o   QRVNGEN on tty $t"
  echo "        QRVNGEN / sqlite3 = $(ratio "$g" "$p")   QRVNGEN / read+sort = $(ratio "$g" "$o")   tty / file = $(ratio "$t" "$g")"
done

# Synthetic tables: made-up rows of the same shape, in no particular order.
for count in "$@"; do
  synthetic=$work/synthetic
  rm -rf "$synthetic" && mkdir "$synthetic"
  "$root/bench/synthetic_rows.sh" "$count" >"$synthetic/source.txt"
  "$bin/qrvn-make-import" "$synthetic/source.txt" "$synthetic"
  cp "$bin/QRVNGEN" "$synthetic/"
  "$root/bench/peer_build_sql.sh" "$synthetic/source.txt" >"$synthetic/peer.sql"
  hyperfine --style none --runs 1 --export-csv "$work/synthetic.csv" \
    -n gen "cd $synthetic && ./QRVNGEN <$work/yes.txt >/dev/null" \
    -n sqlite3 "rm -f $work/peer.sqlite && sqlite3 $work/peer.sqlite <$synthetic/peer.sql" >/dev/null 2>&1
  awk -F, -v n="$count" 'NR > 1 { wall[$1] = $4; cpu[$1] = $5 + $6 }
    END { printf "synthetic, %d rows, one run each: QRVNGEN %.1f s (cpu %.1f s, %d rows/s)   sqlite3 %.1f s (cpu %.1f s)   QRVNGEN / sqlite3 = %.2f (cpu %.2f)\n",
          n, wall["gen"], cpu["gen"], n / wall["gen"], wall["sqlite3"], cpu["sqlite3"], wall["gen"] / wall["sqlite3"], cpu["gen"] / cpu["sqlite3"] }' "$work/synthetic.csv"
  rm -rf "$synthetic" "$work/peer.sqlite"
done
