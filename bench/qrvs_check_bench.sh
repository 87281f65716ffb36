#!/usr/bin/env bash
# Whole-process benchmark of `qrvs --check` on an address list of a million rows
# (id, name, zip, city, state; made from the shipped text with a fixed seed: 2% of the
# states wrong, 2% of the cities, 1% of the zip codes unknown), output to /dev/null,
# side by side with the two peers doing the same comparison (the zip code looked up,
# its state and city compared without regard to case, the zip code's city, state and
# area code written beside each row):
#   (a) an awk hash join: the shipped text read into arrays, then the list row by row;
#   (b) the sqlite3 shell: both files .import-ed into an in-memory database, an index on
#       the zip code, then one SELECT of the list LEFT JOIN the table.
# The script first checks that the three give each row the same status. Then the three
# run in alternating rounds under hyperfine; the medians over the rounds of the wall
# and the CPU time (user + system) are printed, with QRVS's ratio to the faster peer
# (below 1.0 means QRVS is faster), each program's peak memory (the kernel's account,
# one run each) and the load (/proc/loadavg).
#
# Usage: bench/qrvs_check_bench.sh [BUILD_DIR] [ROUNDS] [RUNS_PER_ROUND] [ROWS]
# BUILD_DIR holds bin/QRVS, bin/QRVNGEN, bin/qrvn-start-floor and the import files.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
runs=${3:-3}
rows=${4:-1000000}
source "$root/bench/qrvs_peers.sh"
make_qrvs_database

list=$work/list.csv
tr -d '\r' <"$text" >"$work/zips.txt"
awk -F'|' -v rows="$rows" 'BEGIN { srand(7); print "id,name,zip,city,state" }
  { zip[NR] = $1; state[NR] = $2; city[NR] = $3 }
  END {
    for (i = 1; i <= rows; i++) {
      k = int(rand() * NR) + 1; z = zip[k]; c = city[k]; s = state[k]; r = rand()
      if (r < 0.02) s = "ZZ"; else if (r < 0.04) c = "NOWHERE"; else if (r < 0.05) z = "99999"
      printf "%d,\"Customer %d\",%s,%s,%s\n", i, i, z, c, s
    }
  }' "$work/zips.txt" >"$list"

cat >"$work/join.awk" <<'EOF'
NR == FNR { city[$1] = $3; state[$1] = $2; ac[$1] = $4; next }
FNR == 1 { print $0 ",zip_status,zip_city,zip_state,zip_area_code"; next }
{
  z = $3
  if (!(z in city)) { print $0 ",unknown_zip,,,"; next }
  s = (toupper($5) != state[z]) ? "wrong_state" : (toupper($4) != city[z]) ? "wrong_city" : "ok"
  print $0 "," s "," city[z] "," state[z] "," ac[z]
}
EOF
cat >"$work/join.sql" <<EOF
CREATE TABLE zips(zip TEXT, state TEXT, city TEXT, ac TEXT);
.separator |
.import $work/zips.txt zips
CREATE INDEX zips_zip ON zips(zip);
.mode csv
.import $list list
.headers on
SELECT l.*, CASE WHEN z.zip IS NULL THEN 'unknown_zip' WHEN upper(l.state) <> z.state THEN 'wrong_state'
  WHEN upper(l.city) <> z.city THEN 'wrong_city' ELSE 'ok' END AS zip_status,
  z.city AS zip_city, z.state AS zip_state, z.ac AS zip_area_code
FROM list l LEFT JOIN zips z ON z.zip = l.zip;
EOF

qrvs_command="$work/QRVS --check $list"
awk_command="awk -f $work/join.awk FS=| $work/zips.txt FS=, $list"
sqlite_command="sqlite3 :memory: \".read $work/join.sql\""

# Each row's id and status, in the list's order ("Customer N" holds no comma).
statuses() { tr -d '\r' | awk -F, 'NR > 1 { print $1, $6 }'; }
q=$(cd / && $qrvs_command | statuses || true)
a=$(awk -f "$work/join.awk" 'FS=|' "$work/zips.txt" FS=, "$list" | statuses)
s=$(sqlite3 :memory: ".read $work/join.sql" | statuses)
if [ "$q" != "$a" ] || [ "$q" != "$s" ]; then
  echo "the three do not give the rows the same statuses" >&2
  exit 1
fi
echo "list: $rows rows, $(du -m "$list" | cut -f1) MB; statuses:" \
  "$(printf '%s\n' "$q" | cut -d' ' -f2 | sort | uniq -c | awk '{ printf "%s %s  ", $2, $1 }')"
echo "medians of $rounds alternating rounds of $runs runs each; load: $(cut -d' ' -f1-3 /proc/loadavg)"

failures_allowed=1  # QRVS ends with status 1: some rows are not ok
run_rounds QRVS "$qrvs_command" awk "$awk_command" sqlite3 "$sqlite_command"
for kind in wall cpu; do
  column=$([ "$kind" = wall ] && echo 2 || echo 3)
  q_ms=$(median_of QRVS "$column"); a_ms=$(median_of awk "$column"); s_ms=$(median_of sqlite3 "$column")
  faster=$(awk -v a="$a_ms" -v b="$s_ms" 'BEGIN { print (a < b) ? a : b }')
  echo "  $kind ms: QRVS $q_ms   awk $a_ms   sqlite3 $s_ms   QRVS / faster peer = $(ratio "$q_ms" "$faster")"
done
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
echo "  peak memory KiB: QRVS $(peak $work/QRVS --check "$list")" \
  "  awk $(peak awk -f "$work/join.awk" 'FS=|' "$work/zips.txt" FS=, "$list")" \
  "  sqlite3 $(peak sqlite3 :memory: ".read $work/join.sql")"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
