#!/usr/bin/env bash
# Whole-process benchmark of QRVNGEN building the database from the shipped import files
# (40,977 rows, then three indexes), side by side in alternating rounds with:
#   sqlite3    the sqlite3 shell importing the same rows, unscrambled, into a table of
#              four text columns and creating the same three indexes (NOCASE);
#   read+sort  what reading the import files and sorting the keys costs without the
#              store: qrvn-read-sort-baseline reads them as QRVNGEN does and sorts the
#              records by the three keys in the store's text order;
#   tty        QRVNGEN again, on a terminal (tmux, 80x25) instead of output to a file.
# Prints the median of each and the ratios (below 1.0: QRVNGEN is faster).
#
# With row counts after ROUNDS it then builds synthetic tables of those sizes once each
# (source text made up, turned into import files by qrvn-make-import), with the sqlite3
# shell beside it, and prints the times and rows per second.
#
# Usage: bench/gen_bench.sh [BUILD_DIR] [ROUNDS] [SYNTHETIC_ROWS...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-7}
shift 2 || shift $#
bin=$build/bin

work=$(mktemp -d)
socket=qrvn-gen-bench-$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# QRVNGEN with output to a file; answers YES on standard input.
run_gen() {
  (cd "$1" && echo YES | ./QRVNGEN >out.txt)
  tail -n 1 "$1/out.txt" | grep -q -- '-- End --'
}

# QRVNGEN on a terminal of its own, YES typed ahead; prints the milliseconds it ran.
run_gen_tty() {
  rm -f "$1/ms"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$1" \
    "s=\$(date +%s%N); ./QRVNGEN; e=\$(date +%s%N); echo \$(((e - s) / 1000000)) >ms.tmp; mv ms.tmp ms; sleep 60"
  tmux -L "$socket" send-keys YES Enter
  while [ ! -s "$1/ms" ]; do sleep 0.02; done
  tmux -L "$socket" kill-server
  cat "$1/ms"
}

# The sqlite3 shell importing rows (ZIP|ST|CITY|AC, LF ends) and creating three indexes.
run_peer() {
  rm -f "$2"
  sqlite3 "$2" <<SQL
CREATE TABLE zips(zip TEXT, state TEXT, city TEXT, ac TEXT);
.separator |
.import $1 zips
BEGIN;
CREATE INDEX zips_zip ON zips(zip COLLATE NOCASE);
CREATE INDEX zips_state ON zips(state COLLATE NOCASE, city COLLATE NOCASE, zip COLLATE NOCASE);
CREATE INDEX zips_ac ON zips(ac COLLATE NOCASE, city COLLATE NOCASE, zip COLLATE NOCASE);
COMMIT;
SQL
  [ "$(sqlite3 "$2" 'SELECT count(*) FROM zips')" -eq "$3" ]
}

# Reads the import files and sorts the records by the three keys.
run_sort() { (cd "$1" && "$bin/qrvn-read-sort-baseline" >/dev/null); }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The shipped files.
gen=$work/gen
mkdir "$gen"
cp "$bin/QRVNGEN" "$bin"/QRVN[1-5].DAT "$gen/"
rows=$(wc -l <"$root/data/us-zipcodes.txt")
tr -d '\r' <"$root/data/us-zipcodes.txt" >"$work/zips.txt"

: >"$work/gen.ms" >"$work/peer.ms" >"$work/sort.ms" >"$work/tty.ms"
for round in $(seq "$rounds"); do
  s=$(now_ms); run_gen "$gen"; echo $(($(now_ms) - s)) >>"$work/gen.ms"
  s=$(now_ms); run_peer "$work/zips.txt" "$work/peer.sqlite" "$rows"; echo $(($(now_ms) - s)) >>"$work/peer.ms"
  s=$(now_ms); run_sort "$gen"; echo $(($(now_ms) - s)) >>"$work/sort.ms"
  run_gen_tty "$gen" >>"$work/tty.ms"
done
g=$(median <"$work/gen.ms"); p=$(median <"$work/peer.ms"); o=$(median <"$work/sort.ms"); t=$(median <"$work/tty.ms")
echo "shipped files, $rows rows, median ms of $rounds alternating rounds:"
echo "  QRVNGEN $g   sqlite3 $p   read+sort $o   QRVNGEN on tty $t"
echo "  QRVNGEN / sqlite3 = $(ratio "$g" "$p")   QRVNGEN / read+sort = $(ratio "$g" "$o")   tty / file = $(ratio "$t" "$g")"

# Synthetic tables: made-up rows of the same shape, in no particular order.
for count in "$@"; do
  synthetic=$work/synthetic
  rm -rf "$synthetic" && mkdir "$synthetic"
  awk -v n="$count" 'BEGIN {
    split("AL AK AZ AR CA CO CT DE FL GA HI ID IL IN IA KS KY LA ME MD MA MI MN MS MO MT NE NV NH NJ NM NY NC ND OH OK OR PA RI SC SD TN TX UT VT VA WA WV WI WY", st, " ")
    for (i = 0; i < n; i++) {
      h = (i * 2654435761) % 4294967296
      printf "%05d|%s|CITY %c%c %d|%d\n", h % 100000, st[h % 50 + 1], 65 + h % 26, 65 + int(h / 26) % 26, int(h / 676) % 5000, 200 + h % 800
    }
  }' >"$synthetic/source.txt"
  "$bin/qrvn-make-import" "$synthetic/source.txt" "$synthetic"
  cp "$bin/QRVNGEN" "$synthetic/"
  s=$(now_ms); run_gen "$synthetic"; g=$(($(now_ms) - s))
  s=$(now_ms); run_peer "$synthetic/source.txt" "$work/peer.sqlite" "$count"; p=$(($(now_ms) - s))
  rm -f "$work/peer.sqlite" "$synthetic/QRVN.DBZ"
  echo "synthetic, $count rows, one run each: QRVNGEN $g ms ($((count * 1000 / g)) rows/s)   sqlite3 $p ms   QRVNGEN / sqlite3 = $(ratio "$g" "$p")"
  rm -rf "$synthetic"
done
