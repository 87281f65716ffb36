#!/usr/bin/env bash
# How the system's costs grow with the number of rows. For each table size it builds
# import files with qrvn-make-import from a source text of the real zip code rows
# followed by made-up rows (bench/synthetic_rows.sh) up to that size (the first size,
# the real rows alone, by default), and measures:
#   build     QRVNGEN building QRVN.DBZ from them (answer YES, output to a file), beside
#             the sqlite3 shell importing the same rows and creating the same three
#             indexes (bench/peer_build_sql.sh); wall and CPU time (user + system);
#   size      QRVN.DBZ (with its log, if any) beside the peer's file;
#   lookup    QRVS "SAINT JOSEPH, MI" as a whole process, beside the sqlite3 shell
#             answering the same rows through its index on state, city and zip code;
#             the made-up cities all begin with "CITY ", so every size gives the same
#             rows, which the script checks; hyperfine: median wall time and mean CPU
#             time of the runs;
#   start-up  QRVN's first paint of its window (qrvn-first-paint, 80x25 pseudo-terminal),
#             medians of the runs' wall and CPU time.
# Ratios are QRVN's figure over the peer's (below 1.0: QRVN is faster or smaller).
# Writes the figures to OUTPUT.dat and plots them against the rows (log-log, gnuplot)
# into OUTPUT.png.
#
# Usage: bench/scale.sh [BUILD_DIR] [OUTPUT] [ROWS...]
#   defaults: BUILD_DIR build, OUTPUT bench/scale, ROWS 40977 1000000 10000000
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
output=${2:-$root/bench/scale}
shift 2 || shift $#
sizes=("$@")
text=$root/data/us-zipcodes.txt
real_rows=$(wc -l <"$text")
[ ${#sizes[@]} -gt 0 ] || sizes=("$real_rows" 1000000 10000000)
bin=$build/bin
lookup_runs=30
paint_runs=15
city="SAINT JOSEPH"
state="MI"
export TERM=xterm LANG=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo YES >"$work/yes.txt"
query="SELECT state, city, zip, ac FROM zips WHERE state = '$state' COLLATE NOCASE AND city LIKE '$city%'
       ORDER BY state COLLATE NOCASE, city COLLATE NOCASE, zip COLLATE NOCASE;"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
bytes_of() { cat "$@" 2>/dev/null | wc -c; }

# The rows QRVS lists, one per line, fields separated by single blanks.
qrvs_rows() { (cd / && "$1/QRVS" "$city, $state") | sed -n '8,$p' | sed '/^$/,$d' | tr -s ' ' | sed 's/ $//'; }

printf '# rows build_ms build_cpu_ms peer_build_ms peer_build_cpu_ms size_bytes peer_size_bytes lookup_ms lookup_cpu_ms peer_lookup_ms peer_lookup_cpu_ms paint_ms paint_cpu_ms\n' >"$output.dat"
for rows in "${sizes[@]}"; do
  folder=$work/$rows
  mkdir "$folder"
  { head -n "$rows" "$text" | tr -d '\r'; "$root/bench/synthetic_rows.sh" $((rows > real_rows ? rows - real_rows : 0)); } \
    >"$work/source.txt"
  "$bin/qrvn-make-import" "$work/source.txt" "$folder"
  cp "$bin/QRVNGEN" "$bin/QRVS" "$bin/QRVN" "$folder/"
  "$root/bench/peer_build_sql.sh" "$work/source.txt" >"$work/peer.sql"

  # Build: one run each, the database left in place for the rest.
  hyperfine -N --style none --runs 1 --export-csv "$work/build.csv" \
    -n gen "bash -c 'cd $folder && ./QRVNGEN <$work/yes.txt >$work/gen.out'" \
    -n sqlite3 "bash -c 'rm -f $work/peer.sqlite && sqlite3 $work/peer.sqlite <$work/peer.sql'" >/dev/null
  tail -n 1 "$work/gen.out" | grep -q -- '-- End --'
  [ "$(sqlite3 "$work/peer.sqlite" 'SELECT count(*) FROM zips')" -eq "$rows" ]
  read -r build build_cpu peer_build peer_build_cpu < <(awk -F, 'NR > 1 { printf "%.0f %.0f ", $4 * 1000, ($5 + $6) * 1000 } END { print "" }' "$work/build.csv")
  size=$(bytes_of "$folder"/QRVN.DBZ*)
  peer_size=$(bytes_of "$work"/peer.sqlite*)
  rm -f "$folder"/QRVN[1-5].DAT "$work/source.txt"

  # Lookup: the two must list the same rows.
  ours=$(qrvs_rows "$folder")
  theirs=$(sqlite3 -separator ' ' "$work/peer.sqlite" "$query")
  if [ -z "$ours" ] || [ "$ours" != "$theirs" ]; then
    printf '%s rows: QRVS and sqlite3 disagree:\n%s\n--\n%s\n' "$rows" "$ours" "$theirs" >&2
    exit 1
  fi
  hyperfine -N --style none --warmup 3 --runs "$lookup_runs" --export-csv "$work/lookup.csv" \
    -n QRVS "$folder/QRVS $city, $state" \
    -n sqlite3 "sqlite3 -separator ' ' $work/peer.sqlite \"$query\"" >/dev/null
  read -r lookup lookup_cpu peer_lookup peer_lookup_cpu < <(awk -F, 'NR > 1 { printf "%.2f %.2f ", $4 * 1000, ($5 + $6) * 1000 } END { print "" }' "$work/lookup.csv")

  # Start-up: QRVN's first paint on the table.
  for run in $(seq "$paint_runs"); do (cd "$folder" && "$bin/qrvn-first-paint" ./QRVN); done >"$work/paint"
  paint=$(awk '{ print $1 }' "$work/paint" | median)
  paint_cpu=$(awk '{ print $3 }' "$work/paint" | median)

  echo "$rows $build $build_cpu $peer_build $peer_build_cpu $size $peer_size" \
    "$lookup $lookup_cpu $peer_lookup $peer_lookup_cpu $paint $paint_cpu" >>"$output.dat"
  echo "$rows rows:"
  echo "  build $build ms, cpu $build_cpu ms; sqlite3 $peer_build ms, cpu $peer_build_cpu ms:" \
    "$(ratio "$build" "$peer_build")x wall, $(ratio "$build_cpu" "$peer_build_cpu")x cpu"
  echo "  size $size bytes; sqlite3 $peer_size bytes: $(ratio "$size" "$peer_size")x"
  echo "  lookup $lookup ms, cpu $lookup_cpu ms; sqlite3 $peer_lookup ms, cpu $peer_lookup_cpu ms:" \
    "$(ratio "$lookup" "$peer_lookup")x wall, $(ratio "$lookup_cpu" "$peer_lookup_cpu")x cpu"
  echo "  first paint $paint ms, cpu $paint_cpu ms"
  rm -rf "$folder" "$work"/peer.sqlite*
done

# Growth between the smallest and each larger size, beside n and n log n.
awk 'NR == 2 { n0 = $1; b0 = $2; c0 = $3; l0 = $8; lc0 = $9; p0 = $12 }
     NR > 2 { printf "%d rows / %d rows = %.1fx: build %.1fx wall, %.1fx cpu (n log n %.1fx)   lookup %.2fx wall, %.2fx cpu   first paint %.2fx\n",
              $1, n0, $1 / n0, $2 / b0, $3 / c0, ($1 * log($1)) / (n0 * log(n0)), $8 / l0, $9 / lc0, $12 / p0 }' "$output.dat"

# The n log n curve through the first build, to hold the builds against.
read -r first_rows first_build < <(awk 'NR == 2 { print $1, $2 }' "$output.dat")
gnuplot <<PLOT
set terminal pngcairo size 960,480 font ",10"
set output "$output.png"
set multiplot layout 1,2 title "Quorvane: cost against rows (log-log)"
set logscale xy
set xlabel "rows"
set grid
set bmargin 9
set format x "10^{%T}"
set ylabel "milliseconds"
set key below maxcols 3
plot "$output.dat" using 1:2 with linespoints title "QRVNGEN build", \
     "$output.dat" using 1:4 with linespoints dashtype 2 title "sqlite3 build", \
     "$output.dat" using 1:($first_build * \$1 * log(\$1) / ($first_rows * log($first_rows))) with lines dashtype 2 lc "black" title "n log n", \
     "$output.dat" using 1:12 with linespoints title "QRVN first paint", \
     "$output.dat" using 1:8 with linespoints title "QRVS lookup", \
     "$output.dat" using 1:10 with linespoints dashtype 2 title "sqlite3 lookup"
set ylabel "megabytes"
set key below maxcols 3
plot "$output.dat" using 1:(\$6 / 1e6) with linespoints title "QRVN.DBZ", \
     "$output.dat" using 1:(\$7 / 1e6) with linespoints dashtype 2 title "sqlite3 file"
unset multiplot
PLOT
echo "figures: $output.dat   plot: $output.png"
