#!/usr/bin/env bash
# Whole-process benchmark of QRVS on a PostgreSQL server beside psql answering the same
# question with the same rows: a private cluster (bench/private_cluster.sh: the server's
# own durability settings) holds the full zip code table, built by QRVNGEN, and each
# lookup runs as
#   QRVS Saint Joseph, MI      beside  psql -f (the keyset query of the same rows)
#   QRVS --zip 49085           beside  psql -f (the same for the zip code)
# each a whole process with its own connection (a new server process each time), output
# to /dev/null. The script first checks that both answer with the same rows. The two
# commands (and the build QRVS_BEFORE names, bench/qrvs_peers.sh) run in alternating
# rounds under hyperfine; the medians over the rounds of the wall time and of the CPU
# time (user + system) and QRVS's ratio to psql (below 1.0: faster) are printed, with
# the machine's load before and after.
#
# Usage: [QRVS_BEFORE=PATH] bench/qrvs_server_bench.sh [BUILD_DIR] [ROUNDS] [RUNS_PER_ROUND]
# BUILD_DIR holds bin/QRVS, bin/QRVNGEN, bin/qrvn_test_cluster and the import files.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-10}
runs=${3:-20}
source "$root/bench/qrvs_peers.sh"
peer_work=$work
source "$root/bench/private_cluster.sh"
trap '"$bin/qrvn_test_cluster" stop "$work/cluster.state"; rm -rf "$work" "$peer_work"' EXIT

echo "load before: $(uptime)"
mkdir "$work/gen"
cp "$bin"/QRVN[1-5].DAT "$work/gen/"
(cd "$work/gen" && echo YES | QRVN_DATABASE=$server "$bin/QRVNGEN" >/dev/null)
cp "$bin/QRVS" "$work/"
if [ -n "${QRVS_BEFORE:-}" ]; then cp "$QRVS_BEFORE" "$work/QRVS-before"; fi
# Every QRVS run, and none of psql's, reads its setting from the environment.
export QRVN_DATABASE=$server

# Rows as "state city zip ac" lines, from QRVS's text and from psql's.
rows_of_qrvs() { sed -n '8,$p' | sed '/^$/,$d' |
  awk '{ print substr($0, 1, 3), substr($0, 5, 27), substr($0, 34, 10), substr($0, 45, 4) }' | tr -s ' ' | sed 's/ $//'; }
psql_command() { echo "$psql -X -q -A -t -F ' ' $server_quoted -f $1"; }
server_quoted="'$server'"
columns='"State", "City", "ZipCode", "AreaCode"'
order='ORDER BY "State:key", "City:key", "ZipCode:key", "row:id"'

# One lookup: its name, QRVS's arguments and psql's query.
lookup() {
  local name=$1 arguments=$2 query=$3
  echo "$query;" >"$work/$name.sql"
  local q p
  q=$(cd / && eval "$work/QRVS $arguments" | rows_of_qrvs)
  p=$(eval "$(psql_command "$work/$name.sql")")
  if [ -z "$q" ] || [ "$q" != "$p" ]; then
    printf '%s: QRVS and psql disagree:\n%s\n--\n%s\n' "$name" "$q" "$p" >&2
    exit 1
  fi
  echo "$name: $(printf '%s\n' "$q" | wc -l) rows"
  local commands=(QRVS "$work/QRVS $arguments" psql "$(psql_command "$work/$name.sql")")
  if before_runs; then commands+=(before "$work/QRVS-before $arguments"); fi
  run_rounds "${commands[@]}"
  for kind in wall cpu; do
    local column q_ms p_ms
    column=$([ "$kind" = wall ] && echo 2 || echo 3)
    q_ms=$(median_of QRVS "$column"); p_ms=$(median_of psql "$column")
    echo "  $kind ms: QRVS $q_ms   psql $p_ms   QRVS / psql = $(ratio "$q_ms" "$p_ms")"
    if before_runs; then
      local b_ms
      b_ms=$(median_of before "$column")
      echo "          before $b_ms   before / psql = $(ratio "$b_ms" "$p_ms")   QRVS / before = $(ratio "$q_ms" "$b_ms")"
    fi
  done
}

table='"QorvInfo"'
echo "medians of $rounds alternating rounds of $runs runs each"
lookup saint-joseph "Saint Joseph, MI" \
  "SELECT $columns FROM $table WHERE (\"State:key\", \"City:key\") >= ('MI', 'SAINT JOSEPH')
     AND \"State:key\" = 'MI' AND substr(\"City:key\", 1, 12) = 'SAINT JOSEPH' $order"
lookup zip-49085 "--zip 49085" \
  "SELECT $columns FROM $table WHERE \"ZipCode:key\" >= '49085' AND substr(\"ZipCode:key\", 1, 5) = '49085'
     ORDER BY \"ZipCode:key\", \"row:id\""
echo "load after: $(uptime)"
