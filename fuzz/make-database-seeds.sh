#!/usr/bin/env bash
# Remakes the kept seed corpus of fuzz_database: a small database file as the generator
# builds it (the first six rows of Michigan and of Ohio from the zip code source text, with the
# three indexes), and truncations of it at a page edge, inside the first page and
# inside the header. Run it again when the store's file format changes.
# Usage: fuzz/make-database-seeds.sh [BUILD_DIR]   (BUILD_DIR holds bin/QRVNGEN, bin/qrvn-make-import)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}" && pwd)/bin
corpus=$root/fuzz/corpus/fuzz_database

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for state in MI OH; do grep -m 6 "^[0-9]*|$state|" "$root/data/us-zipcodes.txt"; done >"$work/source.txt"
"$bin/qrvn-make-import" "$work/source.txt" "$work"
(cd "$work" && echo YES | "$bin/QRVNGEN" >/dev/null)

mkdir -p "$corpus"
rm -f "$corpus"/*
cp "$work/QRVN.DBZ" "$corpus/generated"
size=$(stat -c %s "$work/QRVN.DBZ")
head -c $((size / 2)) "$work/QRVN.DBZ" >"$corpus/half"
head -c 1000 "$work/QRVN.DBZ" >"$corpus/first-page-cut"
head -c 50 "$work/QRVN.DBZ" >"$corpus/header-cut"
