#!/usr/bin/env bash
# Whole-process benchmark of QRVS's lookups with options, on the full zip code table:
#   qrvs --zip 49085                      (the text format, heading included)
#   qrvs --area-code 906 --format=csv
# each side by side with (a) grep over the text and (b) the sqlite3 shell answering the
# same query from a plain SQLite table of the same rows, indexed on the zip code and on
# area code, city and zip code. Output goes to /dev/null. The script first checks that
# the three answer with the same rows (grep in the text's order, the others in the
# index's). Each lookup's three commands, and the floor of a QRVS run (qrvn-start-floor:
# linked as QRVS is, it only starts and ends), run in alternating rounds under hyperfine;
# the medians over the rounds of the wall time and of the CPU time (user + system), and
# QRVS's and the floor's ratios to the faster peer, are printed (below 1.0 means faster),
# and QRVS's ratio to the sqlite3 shell. With QRVS_BEFORE set to another build of QRVS
# (bench/qrvs_peers.sh), it runs in the same rounds and its figures are printed beside
# QRVS's.
#
# Usage: [QRVS_BEFORE=PATH] bench/qrvs_lookup_bench.sh [BUILD_DIR] [ROUNDS] [RUNS_PER_ROUND]
# BUILD_DIR holds bin/QRVS, bin/QRVNGEN, bin/qrvn-start-floor and the import files
# bin/QRVN1.DAT..QRVN5.DAT.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-10}
runs=${3:-30}
source "$root/bench/qrvs_peers.sh"
make_qrvs_database
# Indexed as QRVS's table is for these lookups.
make_peer_table "zip" "ac, city, zip"

# Rows as "zip state city ac" lines, from each command's own output.
rows_of_text() { sed -n '8,$p' | sed '/^$/,$d' |
  awk '{ print substr($0, 34, 10), substr($0, 1, 3), substr($0, 5, 27), substr($0, 45, 4) }' | tr -s ' ' | sed 's/ $//'; }
rows_of_csv() { tail -n +2 | tr -d '\r"' | tr ',' ' '; }
rows_of_bars() { tr -d '\r' | tr '|' ' '; }

# One lookup: its name, the three commands, and how to read each one's rows.
lookup() {
  local name=$1 qrvs_command=$2 qrvs_rows=$3 sqlite_command=$4 sqlite_rows=$5 grep_command=$6
  local q s g
  q=$(cd / && eval "$qrvs_command" | $qrvs_rows)
  s=$(eval "$sqlite_command" | $sqlite_rows)
  g=$(eval "$grep_command" | rows_of_bars | sort)
  if [ -z "$q" ] || [ "$q" != "$s" ] || [ "$(printf '%s\n' "$q" | sort)" != "$g" ]; then
    printf '%s: the three commands disagree:\nQRVS:\n%s\nsqlite3:\n%s\ngrep:\n%s\n' "$name" "$q" "$s" "$g" >&2
    exit 1
  fi
  echo "$name: $(printf '%s\n' "$q" | wc -l) rows; table: $(wc -l <"$text") rows"
  local commands=(QRVS "$qrvs_command" sqlite3 "$sqlite_command" grep "$grep_command" floor "$floor_command")
  if before_runs; then commands+=(before "$(before_command "$qrvs_command")"); fi
  run_rounds "${commands[@]}"
  for kind in wall cpu; do
    local column q_ms s_ms g_ms f_ms faster
    column=$([ "$kind" = wall ] && echo 2 || echo 3)
    q_ms=$(median_of QRVS "$column"); s_ms=$(median_of sqlite3 "$column"); g_ms=$(median_of grep "$column")
    f_ms=$(median_of floor "$column"); faster=$(minimum "$s_ms" "$g_ms")
    echo "  $kind ms: QRVS $q_ms   sqlite3 $s_ms   grep $g_ms   floor $f_ms"
    echo "          QRVS / faster peer = $(ratio "$q_ms" "$faster")   floor / faster peer = $(ratio "$f_ms" "$faster")   QRVS / sqlite3 = $(ratio "$q_ms" "$s_ms")"
    if before_runs; then
      local b_ms
      b_ms=$(median_of before "$column")
      echo "          before $b_ms   before / sqlite3 = $(ratio "$b_ms" "$s_ms")   QRVS / before = $(ratio "$q_ms" "$b_ms")"
    fi
  done
}

minimum() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? a : b }'; }

echo "medians of $rounds alternating rounds of $runs runs each; load: $(cut -d' ' -f1-3 /proc/loadavg)"
lookup "--zip 49085" \
  "$work/QRVS --zip 49085" rows_of_text \
  "sqlite3 -separator ' ' $work/zips.sqlite \"SELECT zip, state, city, ac FROM zips WHERE zip GLOB '49085*' ORDER BY zip\"" cat \
  "grep '^49085' $text"
lookup "--area-code 906 --format=csv" \
  "$work/QRVS --area-code 906 --format=csv" rows_of_csv \
  "sqlite3 -csv -header $work/zips.sqlite \"SELECT zip, state, city, ac FROM zips WHERE ac = '906' ORDER BY ac, city, zip\"" rows_of_csv \
  "grep '|906.\$' $text"
echo "sqlite3 plans: $(sqlite3 "$work/zips.sqlite" "EXPLAIN QUERY PLAN SELECT * FROM zips WHERE zip GLOB '49085*' ORDER BY zip" | tail -n +2 | sed 's/^[`| -]*//');" \
  "$(sqlite3 "$work/zips.sqlite" "EXPLAIN QUERY PLAN SELECT * FROM zips WHERE ac = '906' ORDER BY ac, city, zip" | tail -n +2 | sed 's/^[`| -]*//')"
