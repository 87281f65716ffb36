#!/usr/bin/env bash
# Whole-process benchmark of QRVS: one lookup on the full zip code table, side by side
# with (a) the sqlite3 shell answering the same indexed query on the same rows and
# (b) grep over the text. Output goes to /dev/null. The three commands run in
# alternating rounds under hyperfine; the medians over the rounds and the ratios
# QRVS / peer are printed (below 1.0 means QRVS is faster).
#
# Usage: bench/qrvs_bench.sh [BUILD_DIR] [ROUNDS] [RUNS_PER_ROUND]
# BUILD_DIR holds bin/QRVS, bin/QRVNGEN and the import files bin/QRVN1.DAT..QRVN5.DAT.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-10}
runs=${3:-30}
bin=$build/bin
text=$root/data/us-zipcodes.txt
city="SAINT JOSEPH"
state="MI"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# QRVS and its database, built by the generator from the import files.
cp "$bin/QRVS" "$work/"
(cd "$work" && cp "$bin"/QRVN[1-5].DAT . && echo YES | "$bin/QRVNGEN" >/dev/null && rm QRVN[1-5].DAT)

# The same rows in a plain SQLite table with an index on state, city and zip code.
tr -d '\r' <"$text" >"$work/zips.txt"
sqlite3 "$work/zips.sqlite" <<SQL
CREATE TABLE zips(zip TEXT, state TEXT, city TEXT, ac TEXT);
.separator |
.import $work/zips.txt zips
CREATE INDEX zips_state_city_zip ON zips(state, city, zip);
SQL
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

# Each round runs the three one after the other (hyperfine: warm-up, then the runs of
# each); per command it gives the median wall time and the mean CPU time (user +
# system), which the load of other programs on the machine disturbs less.
for round in $(seq "$rounds"); do
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$work/round.csv" \
    -n QRVS "$qrvs_command" -n sqlite3 "$sqlite_command" -n grep "$grep_command" >/dev/null 2>&1
  awk -F, 'NR > 1 { print $1, $4 * 1000, ($5 + $6) * 1000 }' "$work/round.csv" >>"$work/rounds.txt"
done

median_of() { awk -v name="$1" -v column="$2" '$1 == name { print $column }' "$work/rounds.txt" | sort -n |
  awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "median ms of $rounds alternating rounds of $runs runs each:"
for kind in wall cpu; do
  column=$([ "$kind" = wall ] && echo 2 || echo 3)
  q=$(median_of QRVS "$column"); s=$(median_of sqlite3 "$column"); g=$(median_of grep "$column")
  echo "  $kind: QRVS $q   sqlite3 $s   grep $g   QRVS / sqlite3 = $(ratio "$q" "$s")   QRVS / grep = $(ratio "$q" "$g")"
done
