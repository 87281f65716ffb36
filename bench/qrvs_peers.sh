# Sourced by the QRVS benchmarks (qrvs_bench.sh, qrvs_lookup_bench.sh,
# qrvs_check_bench.sh): QRVS with its database in a scratch folder, the same rows as a
# plain SQLite table for the sqlite3 shell, and rounds of hyperfine that alternate QRVS
# with its peers.
#
# Needs: build (the build folder holding bin/QRVS, bin/QRVNGEN, bin/qrvn-start-floor and
# the import files), root (the source tree), rounds and runs. Gives: work (the scratch
# folder, removed on exit), text (the source text of the rows), floor_command (the floor
# of a QRVS run: a program linked as QRVS is that starts and ends, bench/floor/), and the
# functions below.
#
# QRVS_BEFORE=PATH (optional): another build of QRVS (an earlier commit's, to compare a
# change) put beside QRVS as $work/QRVS-before, on the same database, and run in the same
# rounds as "before" (before_runs and before_command below).

bin=$build/bin
text=$root/data/us-zipcodes.txt
floor_command=$bin/qrvn-start-floor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# QRVS and its database in $work, built by the generator from the import files; the
# build given by QRVS_BEFORE beside it.
make_qrvs_database() {
  cp "$bin/QRVS" "$work/"
  if [ -n "${QRVS_BEFORE:-}" ]; then cp "$QRVS_BEFORE" "$work/QRVS-before"; fi
  (cd "$work" && cp "$bin"/QRVN[1-5].DAT . && echo YES | "$bin/QRVNGEN" >/dev/null && rm QRVN[1-5].DAT)
}

# $work/zips.sqlite: the same rows in a plain SQLite table zips(zip, state, city, ac),
# with an index on each list of columns given ("state, city, zip").
make_peer_table() {
  tr -d '\r' <"$text" >"$work/zips.txt"
  {
    echo "CREATE TABLE zips(zip TEXT, state TEXT, city TEXT, ac TEXT);"
    echo ".separator |"
    echo ".import $work/zips.txt zips"
    local number=0 columns
    for columns in "$@"; do
      number=$((number + 1))
      echo "CREATE INDEX zips_$number ON zips($columns);"
    done
  } | sqlite3 "$work/zips.sqlite"
}

# Runs the commands, given as NAME COMMAND pairs, in $rounds alternating rounds of $runs
# runs each (hyperfine: warm-up, then the runs of each); per command and round it keeps
# the median wall time and the mean CPU time (user + system), which the load of other
# programs on the machine disturbs less, in $work/rounds.txt. A command that ends with a
# status other than 0 stops hyperfine unless the caller sets failures_allowed=1.
run_rounds() {
  local arguments=() round
  while [ $# -gt 0 ]; do arguments+=(-n "$1" "$2"); shift 2; done
  : >"$work/rounds.txt"
  for round in $(seq "$rounds"); do
    hyperfine -N ${failures_allowed:+--ignore-failure} --style none --warmup 3 --runs "$runs" --export-csv "$work/round.csv" "${arguments[@]}" >/dev/null 2>&1
    awk -F, 'NR > 1 { print $1, $4 * 1000, ($5 + $6) * 1000 }' "$work/round.csv" >>"$work/rounds.txt"
  done
}

# Whether QRVS_BEFORE gave a build to run beside QRVS.
before_runs() { [ -n "${QRVS_BEFORE:-}" ]; }
# The QRVS command given ("$work/QRVS ARGUMENTS") run by the QRVS_BEFORE build.
before_command() { echo "$work/QRVS-before ${1#"$work/QRVS "}"; }

# The median over the rounds of a command's wall time (column 2) or CPU time (column 3).
median_of() { awk -v name="$1" -v column="$2" '$1 == name { print $column }' "$work/rounds.txt" | sort -n |
  awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
