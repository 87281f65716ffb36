#!/usr/bin/env bash
# Remakes the kept seed corpus of fuzz_database, files as the store leaves them:
#   generated      a small database as the generator builds it (the first six rows of
#                  Michigan and of Ohio from the zip code source text, three indexes);
#   no-indexes     the same rows after a run that stopped before the indexes (only the
#                  first import file was there);
#   empty-table    the table alone, after a run that found no import file;
#   foreign        an SQLite file that is not the store's;
# and truncations of the first: at half its length, inside the first page, inside the
# header. Run it again when the store's file format changes.
# Usage: fuzz/make-database-seeds.sh [BUILD_DIR]   (BUILD_DIR holds bin/QRVNGEN, bin/qrvn-make-import)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}" && pwd)/bin
corpus=$root/fuzz/corpus/fuzz_database

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for state in MI OH; do grep -m 6 "^[0-9]*|$state|" "$root/data/us-zipcodes.txt"; done >"$work/source.txt"
"$bin/qrvn-make-import" "$work/source.txt" "$work"

# QRVNGEN in a new folder $1 with the import files named after it; the database it
# leaves goes into the corpus as $2.
generate() {
  local folder=$work/$1 seed=$2
  shift 2
  mkdir "$folder"
  for file in "$@"; do cp "$work/$file" "$folder/"; done
  (cd "$folder" && echo YES | "$bin/QRVNGEN" >/dev/null 2>&1) || true
  cp "$folder/QRVN.DBZ" "$corpus/$seed"
}

mkdir -p "$corpus"
rm -f "$corpus"/*
generate all generated QRVN1.DAT QRVN2.DAT QRVN3.DAT QRVN4.DAT QRVN5.DAT
generate first no-indexes QRVN1.DAT
generate none empty-table
sqlite3 "$corpus/foreign" "CREATE TABLE QorvInfo(ZipCode, State, City, AreaCode); INSERT INTO QorvInfo VALUES ('49085', 'MI', 'SAINT JOSEPH', '269');"

size=$(stat -c %s "$corpus/generated")
head -c $((size / 2)) "$corpus/generated" >"$corpus/half"
head -c 1000 "$corpus/generated" >"$corpus/first-page-cut"
head -c 50 "$corpus/generated" >"$corpus/header-cut"
