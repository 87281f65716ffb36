#!/usr/bin/env bash
# Whole-process benchmark of QRVS: one lookup on the full zip code table, side by side
# with (a) the sqlite3 shell answering the same indexed query on the same rows and
# (b) grep over the text. Output goes to /dev/null. The three commands, and the floor of
# a QRVS run (qrvn-start-floor: linked as QRVS is, it only starts and ends), run in
# alternating rounds under hyperfine; the medians over the rounds and the ratios
# QRVS / peer and floor / peer are printed (below 1.0 means faster than the peer). With
# QRVS_BEFORE set to another build of QRVS (bench/qrvs_peers.sh), it runs in the same
# rounds and its figures are printed beside QRVS's.
#
# Usage: [QRVS_BEFORE=PATH] bench/qrvs_bench.sh [BUILD_DIR] [ROUNDS] [RUNS_PER_ROUND]
# BUILD_DIR holds bin/QRVS, bin/QRVNGEN, bin/qrvn-start-floor and the import files
# bin/QRVN1.DAT..QRVN5.DAT.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-10}
runs=${3:-30}
city="SAINT JOSEPH"
state="MI"
source "$root/bench/qrvs_peers.sh"
make_qrvs_database
make_peer_table "state, city, zip"
# The city's rows of the state in index order: the rows QRVS lists, in its order.
query="SELECT state, city, zip, ac FROM zips WHERE state = '$state' AND city GLOB '$city*' ORDER BY state, city, zip;"

qrvs_command="$work/QRVS $city, $state"
sqlite_command="sqlite3 -separator ' ' $work/zips.sqlite \"$query\""
grep_command="grep -F '|$state|$city|' $text"

# The peers must answer with the same rows as QRVS, in the same order.
qrvs_rows=$(cd / && $qrvs_command | sed -n '8,$p' | sed '/^$/,$d' | tr -s ' ' | sed 's/ $//')
sqlite_rows=$(sqlite3 -separator ' ' "$work/zips.sqlite" "$query")
grep_rows=$(grep -F "|$state|$city|" "$text" | tr -d '\r' | awk -F'|' '{print $2, $3, $1, $4}')
if [ -z "$qrvs_rows" ] || [ "$qrvs_rows" != "$sqlite_rows" ] || [ "$qrvs_rows" != "$grep_rows" ]; then
  printf 'the three commands disagree:\nQRVS:\n%s\nsqlite3:\n%s\ngrep:\n%s\n' "$qrvs_rows" "$sqlite_rows" "$grep_rows" >&2
  exit 1
fi
echo "lookup: $city, $state ($(printf '%s\n' "$qrvs_rows" | wc -l) rows); table: $(wc -l <"$text") rows"
echo "sqlite3 plan: $(sqlite3 "$work/zips.sqlite" "EXPLAIN QUERY PLAN $query" | tail -n +2 | sed 's/^[`| -]*//')"

commands=(QRVS "$qrvs_command" sqlite3 "$sqlite_command" grep "$grep_command" floor "$floor_command")
if before_runs; then commands+=(before "$(before_command "$qrvs_command")"); fi
run_rounds "${commands[@]}"

echo "median ms of $rounds alternating rounds of $runs runs each:"
for kind in wall cpu; do
  column=$([ "$kind" = wall ] && echo 2 || echo 3)
  q=$(median_of QRVS "$column"); s=$(median_of sqlite3 "$column"); g=$(median_of grep "$column")
  f=$(median_of floor "$column")
  echo "  $kind: QRVS $q   sqlite3 $s   grep $g   QRVS / sqlite3 = $(ratio "$q" "$s")   QRVS / grep = $(ratio "$q" "$g")"
  echo "        floor $f   floor / sqlite3 = $(ratio "$f" "$s")   floor / grep = $(ratio "$f" "$g")"
  if before_runs; then
    b=$(median_of before "$column")
    echo "        before $b   before / sqlite3 = $(ratio "$b" "$s")   QRVS / before = $(ratio "$q" "$b")"
  fi
done
