#!/usr/bin/env bash
# The store on a PostgreSQL server beside the same work on the embedded file and beside
# psql doing the same queries. A private cluster (qrvn_test_cluster, with the server's
# own durability settings: fsync and synchronous commit on) serves the run. For each
# table size it makes import files with qrvn-make-import from the real zip code rows
# followed by made-up ones (bench/synthetic_rows.sh), and measures:
#   build    QRVNGEN building the table on the server, beside QRVNGEN building the file,
#            and psql creating the same table (the same columns and primary key), loading
#            the same rows by COPY (binary, as the store sends them) and creating the same
#            three indexes; medians over ROUNDS rounds in alternation; wall time (the
#            server's work is in its own processes, so the client's CPU time tells
#            little);
#   lookup   QRVS "SAINT JOSEPH, MI" as a whole process on the server and on the file,
#            beside psql answering the same rows with the same query (hyperfine, median
#            wall time);
#   store    seek+read, next+read (each operation seeing other programs' commits, as
#            QRVN's), the same next+read under a held snapshot (as QRVS's listing), and
#            the reindex (qrvn-server-ops), on the server and on the file, beside psql
#            running the same statements (a seek then a read by row id; a keyset step
#            then a read by row id; the same DROP INDEX and CREATE INDEX) from a script.
# Medians over ROUNDS rounds, the three in alternation (the store operations after a
# round of each not counted); ratios are the server store's figure over the peer's
# (below 1.0: faster).
#
# Usage: bench/server_bench.sh [BUILD_DIR] [ROUNDS] [ROWS...]
#   defaults: BUILD_DIR build, ROUNDS 5, ROWS 40977 1000000
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
shift 2 || shift $#
sizes=("$@")
text=$root/data/us-zipcodes.txt
real_rows=$(wc -l <"$text")
[ ${#sizes[@]} -gt 0 ] || sizes=("$real_rows" 1000000)
bin=$build/bin
operations=2000

. "$root/bench/private_cluster.sh"
echo YES >"$work/yes.txt"
table='"QorvInfo"'
values='"ZipCode", "State", "City", "AreaCode"'

# The store's three indexes, as psql builds them on its table: name|columns.
peer_indexes=('ZIP|"ZipCode:key", "row:id"' 'STATE|"State:key", "City:key", "ZipCode:key", "row:id"'
              'AREACODE|"AreaCode:key", "City:key", "ZipCode:key", "row:id"')
peer_create=()
for index in "${peer_indexes[@]}"; do peer_create+=(-c "CREATE INDEX \"peer:${index%%|*}\" ON peer (${index#*|})"); done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.0f", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
seconds() { local start=$EPOCHREALTIME; "$@" >/dev/null; awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'; }
sql() { PGOPTIONS='-c client_min_messages=warning' "$psql" -X -q -A -t -v ON_ERROR_STOP=1 "$server" "$@"; }

# psql's part of the build: the store's table (its columns, defaults, generated keys,
# checks and primary key, copied from the one QRVNGEN made), the rows as COPY sends them
# (the server computing their keys), the three indexes.
peer_build() {
  sql -c "DROP TABLE IF EXISTS peer" \
      -c "CREATE TABLE peer (LIKE $table INCLUDING DEFAULTS INCLUDING IDENTITY INCLUDING GENERATED
            INCLUDING CONSTRAINTS, PRIMARY KEY (\"row:id\"))" \
      -c "\\copy peer (\"row:id\", $values) FROM '$work/rows.copy' (FORMAT binary)" \
      "${peer_create[@]}"
}

# psql scripts of the store's statements, OPS of each: a seek to a random zip code and
# a read by row id (of no row, id 0, when the seek lands past the last zip code); a step
# along ZIP from the first record (the place kept in psql variables) and a read by row
# id; 32 records at a time in one snapshot, by a cursor; the reindex's DROP INDEX and
# CREATE INDEX.
write_peer_scripts() {
  local select="SELECT \"row:id\", $values FROM $table WHERE \"row:id\" = :id;"
  local order='ORDER BY "ZipCode:key", "row:id"'
  awk -v n="$operations" -v t="$table" -v o="$order" -v r="$select" 'BEGIN {
    srand(20261214)
    for (i = 0; i < n; i++) {
      printf "SELECT coalesce((SELECT \"row:id\" FROM %s WHERE (\"ZipCode:key\") >= (%s) %s LIMIT 1), 0) AS id \\gset\n%s\n",
             t, sprintf("\047%05d\047", int(rand() * 99900)), o, r
    }
  }' >"$work/seek.sql"
  {
    echo "SELECT \"row:id\" AS id, \"ZipCode:key\" AS k FROM $table $order LIMIT 1 \\gset"
    for _ in $(seq "$operations"); do
      echo "SELECT \"row:id\" AS id, \"ZipCode:key\" AS k FROM $table"
      echo "  WHERE (\"ZipCode:key\", \"row:id\") > (:'k', :id) $order LIMIT 1 \\gset"
      echo "$select"
    done
  } >"$work/next.sql"
  {
    echo "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY;"
    echo "DECLARE listing CURSOR FOR SELECT \"row:id\", $values FROM $table $order;"
    for _ in $(seq $((operations / 32))); do echo "FETCH 32 FROM listing;"; done
    echo "COMMIT;"
  } >"$work/list.sql"
  for index in "${peer_indexes[@]}"; do
    echo "DROP INDEX \"peer:${index%%|*}\"; CREATE INDEX \"peer:${index%%|*}\" ON peer (${index#*|});"
  done >"$work/reindex.sql"
}

printf '%-10s %-10s %12s %12s %12s %10s %10s\n' rows measure server_us file_us psql_us "srv/file" "srv/psql"
for rows in "${sizes[@]}"; do
  rm -rf "$work/server" "$work/file"
  mkdir "$work/server" "$work/file"
  { head -n "$rows" "$text" | tr -d '\r'; "$root/bench/synthetic_rows.sh" $((rows > real_rows ? rows - real_rows : 0)); } \
    >"$work/source.txt"
  "$bin/qrvn-make-import" "$work/source.txt" "$work/server"
  cp "$work"/server/QRVN?.DAT "$work/file/"
  rm "$work/source.txt"
  for dir in server file; do cp "$bin/QRVNGEN" "$bin/QRVS" "$work/$dir/"; done

  # Build: ROUNDS runs each, the three in alternation (the rows psql loads exported from
  # the first build on the server: every build gives the same).
  : >"$work/builds.txt"
  for round in $(seq "$rounds"); do
    echo "server $(cd "$work/server" && seconds env QRVN_DATABASE="$server" ./QRVNGEN <"$work/yes.txt")" >>"$work/builds.txt"
    echo "file $(cd "$work/file" && seconds env QRVN_DATABASE= ./QRVNGEN <"$work/yes.txt")" >>"$work/builds.txt"
    [ "$round" -gt 1 ] ||
      sql -c "\\copy (SELECT \"row:id\", $values FROM $table ORDER BY \"row:id\") TO '$work/rows.copy' (FORMAT binary)"
    echo "psql $(seconds peer_build)" >>"$work/builds.txt"
  done
  rm -f "$work/rows.copy" "$work"/*/QRVN?.DAT
  [ "$(sql -c 'SELECT count(*) FROM peer')" -eq "$rows" ] && [ "$(sql -c "SELECT count(*) FROM $table")" -eq "$rows" ]
  build() { awk -v who="$1" '$1 == who { print $2 }' "$work/builds.txt" | median; }
  build_server=$(build server) build_file=$(build file) build_peer=$(build psql)
  printf '%-10s %-10s %12s %12s %12s %10s %10s\n' "$rows" build-ms "$(ms "$build_server")" "$(ms "$build_file")" \
    "$(ms "$build_peer")" "$(ratio "$build_server" "$build_file")" "$(ratio "$build_server" "$build_peer")"
  write_peer_scripts

  # Lookup: the same rows from all three.
  query="SELECT \"State\", \"City\", \"ZipCode\", \"AreaCode\" FROM $table WHERE (\"State:key\", \"City:key\") >= ('MI', 'SAINT JOSEPH')
         AND \"State:key\" = 'MI' AND substr(\"City:key\", 1, 12) = 'SAINT JOSEPH'
         ORDER BY \"State:key\", \"City:key\", \"ZipCode:key\", \"row:id\""
  ours=$(cd / && QRVN_DATABASE=$server "$work/server/QRVS" Saint Joseph, MI | sed -n '8,$p' | sed '/^$/,$d' | tr -s ' ' | sed 's/ $//')
  echo "$query;" >"$work/lookup.sql"
  theirs=$(sql -F ' ' -f "$work/lookup.sql")
  if [ -z "$ours" ] || [ "$ours" != "$theirs" ]; then
    printf '%s rows: QRVS and psql disagree:\n%s\n--\n%s\n' "$rows" "$ours" "$theirs" >&2
    exit 1
  fi
  hyperfine -N --style none --warmup 3 --runs $((rounds * 6)) --export-json "$work/lookup.json" \
    -n server "env QRVN_DATABASE='$server' $work/server/QRVS Saint Joseph, MI" \
    -n file "env QRVN_DATABASE= $work/file/QRVS Saint Joseph, MI" \
    -n psql "$psql -X -q -A -t '$server' -f $work/lookup.sql" >/dev/null
  read -r lookup_server lookup_file lookup_peer < <(python3 -c "
import json, statistics
runs = json.load(open('$work/lookup.json'))['results']
print(' '.join('%.0f' % (statistics.median(r['times']) * 1e6) for r in runs))")
  printf '%-10s %-10s %12s %12s %12s %10s %10s\n' "$rows" lookup "$lookup_server" "$lookup_file" "$lookup_peer" \
    "$(ratio "$lookup_server" "$lookup_file")" "$(ratio "$lookup_server" "$lookup_peer")"

  # Store operations, rounds in alternation, after one round of each that is not
  # counted (the rows the operations reach are the same in every round: the first to
  # run would pay alone for bringing them into the server's and the system's caches).
  (cd "$work/server" && QRVN_DATABASE=$server "$bin/qrvn-server-ops" QRVN.DBZ 1 "$operations" seek-read next-read list-read) >/dev/null
  (cd "$work/file" && QRVN_DATABASE= "$bin/qrvn-server-ops" QRVN.DBZ 1 "$operations" seek-read next-read list-read) >/dev/null
  for measure in seek next list; do sql -f "$work/$measure.sql" >/dev/null; done
  : >"$work/ops.txt"
  for _ in $(seq "$rounds"); do
    (cd "$work/server" && QRVN_DATABASE=$server "$bin/qrvn-server-ops" QRVN.DBZ 1 "$operations") | sed 's/^/server /' >>"$work/ops.txt"
    (cd "$work/file" && QRVN_DATABASE= "$bin/qrvn-server-ops" QRVN.DBZ 1 "$operations") | sed 's/^/file /' >>"$work/ops.txt"
    for measure in seek next list; do
      echo "psql $measure-read $(awk -v s="$(seconds sql -f "$work/$measure.sql")" -v n="$operations" 'BEGIN { printf "%.1f", s * 1e6 / n }')"
    done >>"$work/ops.txt"
    echo "psql reindex $(awk -v s="$(seconds sql -f "$work/reindex.sql")" 'BEGIN { printf "%.1f", s * 1e6 }')" >>"$work/ops.txt"
  done
  for measure in seek-read next-read list-read reindex; do
    figure() { awk -v who="$1" -v what="$measure" '$1 == who && $2 == what { print $3 }' "$work/ops.txt" | median; }
    s=$(figure server) f=$(figure file) p=$(figure psql)
    printf '%-10s %-10s %12s %12s %12s %10s %10s\n' "$rows" "$measure" "$s" "$f" "$p" "$(ratio "$s" "$f")" "$(ratio "$s" "$p")"
  done
  sql -c "DROP TABLE peer"
done
echo "load: $(uptime)"
