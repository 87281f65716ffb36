#!/usr/bin/env bash
# The server's cache settings that the README gives for a large table, beside the
# server's defaults, on one table built once: seek+read (qrvn-server-ops: a seek on ZIP
# to a random zip code, then ReadRecord, as QRVN's zip code search does them) on a
# private cluster (qrvn_test_cluster ... durable) restarted with each setting in turn.
# Each round restarts the server with the defaults and with the settings, in alternating
# order, loads the table and its indexes into its cache the same way both times
# (pg_prewarm: the table, then each index; with the defaults what stays is what the last
# 128 MB held) and times OPERATIONS seeks and reads. Medians over ROUNDS rounds; the
# ratio is the settings' figure over the defaults' (below 1.0: faster), of the medians
# and the median of each round's own.
#
# Usage: bench/server_settings_bench.sh [BUILD_DIR] [ROUNDS] [ROWS] [SHARED_BUFFERS] [EFFECTIVE_CACHE_SIZE]
#   defaults: BUILD_DIR build, ROUNDS 5, ROWS 10000000, 3GB, 12GB
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
rows=${3:-10000000}
shared_buffers=${4:-3GB}
effective_cache_size=${5:-12GB}
operations=20000
bin=$build/bin
text=$root/data/us-zipcodes.txt
real_rows=$(wc -l <"$text")

. "$root/bench/private_cluster.sh"
sql() { PGOPTIONS='-c client_min_messages=warning' "$psql" -X -q -A -t -v ON_ERROR_STOP=1 "$server" "$@"; }
# pg_ctl as the server's user (the cluster runs as postgres when this runs as root); a
# restart keeps the port and socket the cluster was started with.
pg_ctl() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$pgbin/pg_ctl" "$@"; else "$pgbin/pg_ctl" "$@"; fi; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(uptime)"
mkdir "$work/db"
{ head -n "$rows" "$text" | tr -d '\r'; "$root/bench/synthetic_rows.sh" $((rows > real_rows ? rows - real_rows : 0)); } \
  >"$work/source.txt"
"$bin/qrvn-make-import" "$work/source.txt" "$work/db"
rm "$work/source.txt"
cp "$bin/QRVNGEN" "$work/db/"
start=$EPOCHREALTIME
(cd "$work/db" && echo YES | QRVN_DATABASE=$server ./QRVNGEN >/dev/null)
echo "build: $rows rows in $(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }') s"
rm "$work"/db/QRVN?.DAT
[ "$(sql -c 'SELECT count(*) FROM "QorvInfo"')" -eq "$rows" ]
sql -c 'CREATE EXTENSION pg_prewarm'
sql -c "SELECT 'table ' || pg_size_pretty(pg_table_size('\"QorvInfo\"')) || ', its indexes ' ||
               pg_size_pretty(pg_indexes_size('\"QorvInfo\"'))"

# Restarts the server with the defaults or the settings, loads its cache, and times the
# seeks and reads: "NAME WALL_US".
measure() {
  if [ "$1" = settings ]; then
    sql -c "ALTER SYSTEM SET shared_buffers = '$shared_buffers'" -c "ALTER SYSTEM SET effective_cache_size = '$effective_cache_size'"
  else
    sql -c 'ALTER SYSTEM RESET shared_buffers' -c 'ALTER SYSTEM RESET effective_cache_size'
  fi
  pg_ctl -D "$folder/data" -w -m fast restart >/dev/null
  sql -c "SELECT pg_prewarm('\"QorvInfo\"')" \
      -c "SELECT pg_prewarm(indexrelid) FROM pg_index WHERE indrelid = '\"QorvInfo\"'::regclass ORDER BY indexrelid" >/dev/null
  echo "$1 $(sql -c 'SHOW shared_buffers') $(cd "$work/db" && QRVN_DATABASE=$server "$bin/qrvn-server-ops" QRVN.DBZ 1 "$operations" seek-read | awk '{ print $2 }')"
}

: >"$work/times.txt"
for round in $(seq "$rounds"); do
  if [ $((round % 2)) = 1 ]; then order="defaults settings"; else order="settings defaults"; fi
  for which in $order; do echo "$round $(measure "$which")" | tee -a "$work/times.txt"; done
done
figure() { awk -v who="$1" '$2 == who { print $4 }' "$work/times.txt" | median; }
defaults=$(figure defaults) settings=$(figure settings)
# The ratio of each round's two figures, taken one after the other, whose median a load
# that drifts over the run moves less.
paired=$(awk '{ us[$1, $2] = $4 } END { for (r = 1; (r, "defaults") in us; r++) print us[r, "settings"] / us[r, "defaults"] }' \
  "$work/times.txt" | median)
printf '%s rows, seek+read: defaults %s us, shared_buffers=%s effective_cache_size=%s %s us, ratio %s (of the rounds: %s)\n' \
  "$rows" "$defaults" "$shared_buffers" "$effective_cache_size" "$settings" \
  "$(awk -v a="$settings" -v b="$defaults" 'BEGIN { printf "%.2f", a / b }')" "$(printf '%.2f' "$paired")"
echo "load after: $(uptime)"
